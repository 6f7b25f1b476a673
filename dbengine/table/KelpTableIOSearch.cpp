// Keys of stored and new records, the binary searches and the unique check.
#include "dbengine/table/KelpTableIO.h"

#include <algorithm>
#include <cstring>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/table/OptimBlobStream.h"
#include "dbengine/table/internal/KelpTableIOShared.h"
#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"
#include "platform/data/FieldType.h"

namespace quillo {

using namespace kelpdb;
using namespace kelptableio;

// ---- values ----

TKelpPlainValue TKelpTableIO::PlainValue(const PlainRecord& rec, int fieldNo) const {
  if (IsBlobFieldType(fieldDefs_[std::size_t(fieldNo)].FieldType)) {
    const auto& b = rec.blobs[std::size_t(fieldNo)];
    return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
  }
  return {rec.image.data() + fieldOffsets_[std::size_t(fieldNo)], std::size_t(slotSizes_[std::size_t(fieldNo)])};
}

// A buffer value in its stored form: texts cut to the field size at a GBK
// character boundary and NUL-padded, other values copied (a short buffer is
// zero-extended).
void TKelpTableIO::PutBufferValue(PlainRecord& rec, int fieldNo, const TFieldBufferItem& item) const {
  const auto& def = fieldDefs_[std::size_t(fieldNo)];
  if (IsBlobFieldType(def.FieldType)) {
    TOptimBlobStream* s = item.BlobStream();
    if (s) {
      rec.blobs[std::size_t(fieldNo)] = std::string(s->Bytes());
    } else {
      rec.blobs[std::size_t(fieldNo)].clear();
    }
    return;
  }
  uint8_t* slot = rec.image.data() + fieldOffsets_[std::size_t(fieldNo)];
  const auto slotSize = std::size_t(slotSizes_[std::size_t(fieldNo)]);
  const auto* src = static_cast<const uint8_t*>(item.Buffer);
  const std::size_t given = src && item.FieldSize > 0 ? std::size_t(item.FieldSize) : 0;
  if (def.FieldType == ftString || def.FieldType == ftFixedChar) {
    const void* nul = given ? std::memchr(src, 0, given) : nullptr;
    std::size_t len = nul ? std::size_t(static_cast<const uint8_t*>(nul) - src) : given;
    PutStringSlot(slot, def.Size, std::string_view(reinterpret_cast<const char*>(src), len));
    return;
  }
  std::memset(slot, 0, slotSize);
  if (given) std::memcpy(slot, src, std::min(given, slotSize));
}

TKelpTableIO::PlainRecord TKelpTableIO::PlainFromBuffers(const TFieldBuffers& buffers) const {
  PlainRecord rec;
  rec.image.assign(std::size_t(recordSize_), 0);
  rec.blobs.resize(fieldDefs_.size());
  const int n = std::min(buffers.Count(), int(fieldDefs_.size()));
  for (int f = 0; f < n; ++f)
    if (buffers.Items(f).Active) PutBufferValue(rec, f, buffers.Items(f));
  return rec;
}

// Decodes the wanted fields of a stored record image (blobs are read from
// their areas); the others stay zero.
TKelpTableIO::PlainRecord TKelpTableIO::PlainFromImage(const TKelpListItem& item, const std::vector<uint8_t>& raw,
                                                       const std::vector<bool>& fieldsWanted) {
  PlainRecord rec;
  rec.image.assign(std::size_t(recordSize_), 0);
  rec.blobs.resize(fieldDefs_.size());
  for (std::size_t f = 0; f < fieldDefs_.size(); ++f) {
    if (!fieldsWanted[f]) continue;
    const int32_t off = fieldOffsets_[f];
    if (IsBlobFieldType(fieldDefs_[f].FieldType)) {
      std::memcpy(rec.image.data() + off, raw.data() + off, kBlobDescriptorSize);
      rec.blobs[f] = ReadBlobBytes(io_, int64_t(item.RecordOffset) + off, ShouldEncrypt(int(f)), ShouldCompress(int(f)));
    } else {
      DecodeSlot(int(f), raw.data() + off, rec.image.data() + off);
    }
  }
  return rec;
}

std::vector<bool> TKelpTableIO::KeyFieldsOf(int indexNo) const {
  std::vector<bool> wanted(fieldDefs_.size(), false);
  for (int32_t f : indexDefs_[std::size_t(indexNo)].FieldNos) wanted[std::size_t(f)] = true;
  return wanted;
}

int TKelpTableIO::KeyFieldCount(int indexNo, int fieldCount) const {
  int all = int(indexDefs_[std::size_t(indexNo)].FieldNos.size());
  return fieldCount <= 0 || fieldCount > all ? all : fieldCount;
}

std::string TKelpTableIO::CodedKey(int indexNo, const PlainRecord& rec, int fieldCount) const {
  const auto& def = indexDefs_[std::size_t(indexNo)];
  const bool ci = (def.Options & tiCaseInsensitive) != 0;
  std::string key;
  const int k = KeyFieldCount(indexNo, fieldCount);
  for (int j = 0; j < k; ++j) {
    int f = def.FieldNos[std::size_t(j)];
    AppendKeyPart(key, fieldDefs_[std::size_t(f)].FieldType, PlainValue(rec, f), ci);
  }
  return key;
}

namespace {
TKelpPlainValue BufferValue(const TFieldBuffers& buffers, int fieldNo) {
  return fieldNo < buffers.Count() ? PlainValueOf(buffers.Items(fieldNo)) : TKelpPlainValue{};
}
}  // namespace

std::string TKelpTableIO::CodedKeyFromBuffers(int indexNo, const TFieldBuffers& buffers, int fieldCount) const {
  const auto& def = indexDefs_[std::size_t(indexNo)];
  const bool ci = (def.Options & tiCaseInsensitive) != 0;
  std::string key;
  const int k = KeyFieldCount(indexNo, fieldCount);
  for (int j = 0; j < k; ++j) {
    int f = def.FieldNos[std::size_t(j)];
    AppendKeyPart(key, fieldDefs_[std::size_t(f)].FieldType, BufferValue(buffers, f), ci);
  }
  return key;
}

namespace {
// Key slots within this many bytes of each other are read in one call.
constexpr int32_t kKeySpanRead = 4096;
}  // namespace

// The coded key of a stored record, from the cache or read from the file.
std::string_view TKelpTableIO::StoredKey(int indexNo, const TKelpListItem& item) {
  auto& cache = keys_[std::size_t(indexNo)];
  std::string_view known;
  if (cache.Take(item.RecordNo, known)) return known;
  {
    // Only the key fields' slots are read and decoded, into a scratch record
    // kept between calls (a search reads many keys; only the key fields'
    // slots of the scratch are ever looked at).
    PlainRecord& rec = *keyScratch_;
    rec.image.resize(std::size_t(recordSize_));
    rec.blobs.resize(fieldDefs_.size());
    // A slot outside the file fails as a short read.
    if (item.RecordOffset < kPrologueSize) InvalidFile(io_);
    std::vector<uint8_t>& raw = keyScratchRaw_;
    const auto& fieldNos = indexDefs_[std::size_t(indexNo)].FieldNos;
    // The slots of a key with several fields come in one read when they lie
    // close together in the record (a system call costs more than the bytes
    // between them); fields far apart are read one by one.
    int32_t spanFrom = recordSize_, spanTo = 0;
    for (int32_t f : fieldNos) {
      if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) continue;
      spanFrom = std::min(spanFrom, fieldOffsets_[std::size_t(f)]);
      spanTo = std::max(spanTo, fieldOffsets_[std::size_t(f)] + slotSizes_[std::size_t(f)]);
    }
    const bool oneRead = fieldNos.size() > 1 && spanTo > spanFrom && spanTo - spanFrom <= kKeySpanRead;
    if (oneRead) {
      raw.resize(std::size_t(spanTo - spanFrom));
      io_.ReadBuffer(raw.data(), int64_t(item.RecordOffset) + spanFrom, raw.size());
    }
    bool blobRead = false;
    for (int32_t f : fieldNos) {
      const int32_t off = fieldOffsets_[std::size_t(f)];
      if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) {
        rec.blobs[std::size_t(f)] = ReadBlobBytes(io_, int64_t(item.RecordOffset) + off, ShouldEncrypt(f), ShouldCompress(f));
        blobRead = true;
        continue;
      }
      if (!oneRead) {
        raw.resize(std::size_t(slotSizes_[std::size_t(f)]));
        io_.ReadBuffer(raw.data(), int64_t(item.RecordOffset) + off, raw.size());
      }
      DecodeKeyField(f, raw.data() + (oneRead ? off - spanFrom : 0), rec);
    }
    cache.Put(item.RecordNo, CodedKey(indexNo, rec, 0));
    if (blobRead)
      for (auto& b : rec.blobs) std::string().swap(b);  // no blob's bytes held past the call
  }
  return cache.Get(item.RecordNo);
}

void TKelpTableIO::DecodeKeyField(int32_t fieldNo, const uint8_t* coded, PlainRecord& rec) {
  uint8_t* plain = rec.image.data() + fieldOffsets_[std::size_t(fieldNo)];
  // A text's key ends at its NUL: only the cipher blocks up to it count.
  if (IsTextField(fieldNo))
    io_.DecodeText(coded, plain, ShouldEncrypt(fieldNo), slotSizes_[std::size_t(fieldNo)]);
  else
    DecodeSlot(fieldNo, coded, plain);
}

// ---- searches ----

// low/high binary search: mid := (low + high) div 2. kStopAtEqual stops at
// the first equal key; the bound modes go on left (first) or right (last) of
// every equal key. Until an equal key is met, the result and compare follow
// the last probe.
template <typename Probe, typename Ahead>
int32_t TKelpTableIO::BinarySearch(int32_t count, Probe probe, int& compare, int mode, Ahead ahead) {
  int32_t low = 0, high = count - 1, result = -1;
  bool equalMet = false;
  compare = -2;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    ahead(low, high);
    int c = probe(mid);
    if (c == 0) {
      compare = 0;
      result = mid;
      equalMet = true;
      if (mode == kStopAtEqual) break;
      if (mode == kFirstEqual)
        high = mid - 1;
      else
        low = mid + 1;
    } else if (c < 0) {
      if (!equalMet) compare = -1, result = mid;
      high = mid - 1;
    } else {
      if (!equalMet) compare = 1, result = mid;
      low = mid + 1;
    }
  }
  return result;
}

namespace {
// A reader's search reads the keys of its last window of positions at once
// when their records lie within this many bytes of the file: one read in
// place of the five or so probes below it that the key cache rarely holds.
constexpr int32_t kWindowKeys = 32;
constexpr int64_t kWindowSpan = 64 * 1024;
}  // namespace

// skipPos: search the list as if the item at skipPos were not there.
int32_t TKelpTableIO::SearchCoded(int indexNo, const TKelpIndexList& list, std::string_view key, int& compare,
                                  int mode, int32_t skipPos, bool readWindow) {
  const bool descending = (indexDefs_[std::size_t(indexNo)].Options & tiDescending) != 0;
  const TKelpKeyLayout& layout = keyLayouts_[std::size_t(indexNo)];
  const int32_t count = list.Count() - (skipPos >= 0 ? 1 : 0);
  TKelpIndexList::Reader items(list);
  auto at = [&](int32_t pos) { return skipPos >= 0 && pos >= skipPos ? pos + 1 : pos; };
  bool window = readWindow && skipPos < 0;
  return BinarySearch(
      count,
      [&](int32_t pos) {
        int c = layout.Compare(key, StoredKey(indexNo, items[at(pos)]));
        return descending ? -c : c;
      },
      compare, mode, [&](int32_t low, int32_t high) {
        if (window && high - low < kWindowKeys) {
          window = false;
          ReadWindowKeys(indexNo, items, low, high);
        }
        // The two places the search may probe next, fetched while this
        // probe's key is compared.
        const int32_t mid = (low + high) / 2;
        if (low < mid) items.Prefetch(at((low + mid - 1) / 2));
        if (mid < high) items.Prefetch(at((mid + 1 + high) / 2));
      });
}

void TKelpTableIO::ReadWindowKeys(int indexNo, TKelpIndexList::Reader& items, int32_t low, int32_t high) {
  const auto& fieldNos = indexDefs_[std::size_t(indexNo)].FieldNos;
  for (int32_t f : fieldNos)
    if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) return;  // a blob's key is read on its own
  auto& cache = keys_[std::size_t(indexNo)];
  std::vector<TKelpListItem> window;
  int64_t first = INT64_MAX, last = -1;
  for (int32_t pos = low; pos <= high; ++pos) {
    const TKelpListItem item = items[pos];
    if (cache.Has(item.RecordNo)) continue;
    window.push_back(item);
    first = std::min<int64_t>(first, item.RecordOffset);
    last = std::max<int64_t>(last, item.RecordOffset);
  }
  // A slot a probe would not reach is never a reason to fail: anything
  // outside the file is left to the probes' own reads.
  if (window.size() < 2 || first < kPrologueSize || last + recordSize_ - first > kWindowSpan ||
      last + recordSize_ > io_.FileSize())
    return;
  std::vector<uint8_t>& raw = keyScratchRaw_;
  raw.resize(std::size_t(last + recordSize_ - first));
  io_.ReadBuffer(raw.data(), first, raw.size());
  PlainRecord& rec = *keyScratch_;
  rec.image.resize(std::size_t(recordSize_));
  rec.blobs.resize(fieldDefs_.size());
  for (const TKelpListItem& item : window) {
    const uint8_t* image = raw.data() + (item.RecordOffset - first);
    for (int32_t f : fieldNos) DecodeKeyField(f, image + fieldOffsets_[std::size_t(f)], rec);
    cache.Put(item.RecordNo, CodedKey(indexNo, rec, 0));
  }
}

namespace {
// Where a record goes after a search that stopped at the first equal key: in
// front of a greater last probe, else behind it.
int32_t InsertPosAfter(int32_t pos, int compare) {
  if (compare == -2) return 0;
  return compare == -1 ? pos : pos + 1;
}
}  // namespace

int32_t TKelpTableIO::InsertPosFor(int indexNo, std::string_view key, int32_t skipPos) {
  int compare;
  int32_t pos = SearchCoded(indexNo, lists_[std::size_t(indexNo) + 1], key, compare, kStopAtEqual, skipPos);
  return InsertPosAfter(pos, compare);
}

// Partial text keys compare field by field on decoded values.
int32_t TKelpTableIO::SearchPartial(const TFieldBuffers& buffers, const TKelpIndexList& list, int fieldCount,
                                    int& compare, int mode, int indexNo) {
  const auto& def = indexDefs_[std::size_t(indexNo)];
  const bool ci = (def.Options & tiCaseInsensitive) != 0;
  const bool descending = (def.Options & tiDescending) != 0;
  const int k = KeyFieldCount(indexNo, fieldCount);
  const auto wanted = KeyFieldsOf(indexNo);
  std::vector<uint8_t> raw;
  return BinarySearch(
      list.Count(),
      [&](int32_t pos) {
        TKelpListItem item = list[pos];
        ReadImage(item.RecordOffset, raw);
        PlainRecord rec = PlainFromImage(item, raw, wanted);
        int c = 0;
        for (int j = 0; j < k && c == 0; ++j) {
          int f = def.FieldNos[std::size_t(j)];
          c = CompareFieldValue(BufferValue(buffers, f), PlainValue(rec, f), fieldDefs_[std::size_t(f)].FieldType,
                                ci, true);
        }
        return descending ? -c : c;
      },
      compare, mode);
}

int32_t TKelpTableIO::SearchIndex(const TFieldBuffers& buffers, const TKelpIndexList& list, bool partial,
                                  int fieldCount, int& compare, int indexNo) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  if (partial) return SearchPartial(buffers, list, fieldCount, compare, kStopAtEqual, indexNo);
  return SearchCoded(indexNo, list, CodedKeyFromBuffers(indexNo, buffers, fieldCount), compare, kStopAtEqual);
}

int32_t TKelpTableIO::SearchIndexBound(const TFieldBuffers& buffers, const TKelpIndexList& list, bool partial,
                                       int fieldCount, int& compare, bool first, int indexNo) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  int mode = first ? kFirstEqual : kLastEqual;
  if (partial) return SearchPartial(buffers, list, fieldCount, compare, mode, indexNo);
  return SearchCoded(indexNo, list, CodedKeyFromBuffers(indexNo, buffers, fieldCount), compare, mode, -1, true);
}

void TKelpTableIO::SearchRangeBounds(const TFieldBuffers& low, const TFieldBuffers& high, const TKelpIndexList& list,
                                     int fieldCount, int indexNo, int32_t& start, int32_t& end) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  const std::string lowKey = CodedKeyFromBuffers(indexNo, low, fieldCount);
  int compare = -2;
  int32_t pos = SearchCoded(indexNo, list, lowKey, compare, kFirstEqual, -1, true);
  start = compare == 1 ? pos + 1 : pos;  // no equal key: just after a smaller last probe
  const auto& def = indexDefs_[std::size_t(indexNo)];
  const int k = KeyFieldCount(indexNo, fieldCount);
  bool sameKey = true;
  for (int j = 0; j < k && sameKey; ++j) {
    const int f = def.FieldNos[std::size_t(j)];
    const TKelpPlainValue a = BufferValue(low, f), b = BufferValue(high, f);
    sameKey = a.Size == b.Size && (a.Size == 0 || std::memcmp(a.Data, b.Data, a.Size) == 0);
  }
  if (!sameKey) {
    pos = SearchCoded(indexNo, list, CodedKeyFromBuffers(indexNo, high, fieldCount), compare, kLastEqual, -1,
                      true);
    end = compare == -1 ? pos - 1 : pos;  // no equal key: just before a larger last probe
    return;
  }
  if (compare != 0) {
    // No equal key: a search for the last one makes the same probes.
    end = compare == -1 ? pos - 1 : pos;
    return;
  }
  // The list is in key order: the equal keys run on from start. Steps that
  // double while the key stays equal, then halving within the last step.
  const bool descending = (def.Options & tiDescending) != 0;
  const TKelpKeyLayout& layout = keyLayouts_[std::size_t(indexNo)];
  TKelpIndexList::Reader items(list);
  auto equalAt = [&](int32_t at) {
    int c = layout.Compare(lowKey, StoredKey(indexNo, items[at]));
    return (descending ? -c : c) == 0;
  };
  const int32_t count = list.Count();
  int32_t last = start, step = 1;
  while (last + step < count && equalAt(last + step)) {
    last += step;
    step *= 2;
  }
  int32_t lo = last + 1, hi = std::min(last + step, count) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (equalAt(mid)) {
      last = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  end = last;
}

int32_t TKelpTableIO::SearchInsertPos(const TFieldBuffers& buffers, int indexNo) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  EnsureChain(indexNo);
  PlainRecord rec = PlainFromBuffers(buffers);
  return InsertPosFor(indexNo, CodedKey(indexNo, rec, 0));
}

bool TKelpTableIO::KeyBetweenNeighbours(int indexNo, std::string_view key, int32_t pos) {
  const auto& list = lists_[std::size_t(indexNo) + 1];
  const bool descending = (indexDefs_[std::size_t(indexNo)].Options & tiDescending) != 0;
  const TKelpKeyLayout& layout = keyLayouts_[std::size_t(indexNo)];
  auto compare = [&](int32_t at) {
    int c = layout.Compare(key, StoredKey(indexNo, list[at]));
    return descending ? -c : c;
  };
  return (pos == 0 || compare(pos - 1) > 0) && (pos + 1 >= list.Count() || compare(pos + 1) < 0);
}

// Keys equal in this index are equal in every field of a unique index the
// index holds (a field compares alike in any index, except that a text or
// blob field compares without case only where its index says so); the
// unique index's keys are distinct among the live records, as every write
// checks, so this index's keys are too. A unique index with a Time or
// DateTime field (equal within a second, which does not carry over from one
// pair of keys to the next) proves nothing.
bool TKelpTableIO::KeysAlwaysDistinct(int indexNo) const {
  const auto& def = indexDefs_[std::size_t(indexNo)];
  const bool ci = (def.Options & tiCaseInsensitive) != 0;
  for (std::size_t u = 0; u < indexDefs_.size(); ++u) {
    const auto& unique = indexDefs_[u];
    if (!(unique.Options & (tiPrimary | tiUnique)) || unique.FieldNos.empty()) continue;
    if (!keyLayouts_[u].ComparesBytes()) continue;
    const bool uniqueCi = (unique.Options & tiCaseInsensitive) != 0;
    bool held = true;
    for (int32_t f : unique.FieldNos) {
      const bool caseMatters = IsTextKeyType(fieldDefs_[std::size_t(f)].FieldType);
      held = std::find(def.FieldNos.begin(), def.FieldNos.end(), f) != def.FieldNos.end() &&
             !(caseMatters && ci && !uniqueCi);
      if (!held) break;
    }
    if (held) return true;
  }
  return false;
}

// The probes InsertPosFor would make, in the same order, as long as each
// probed key is cached. The search it mirrors stops at the first equal key,
// so meeting one among cached keys gives its very answer; a search that runs
// out of cached keys first is left to the caller.
int32_t TKelpTableIO::InsertPosFromCache(int indexNo, std::string_view key, int32_t skipPos) {
  const auto& list = lists_[std::size_t(indexNo) + 1];
  const auto& cache = keys_[std::size_t(indexNo)];
  const bool descending = (indexDefs_[std::size_t(indexNo)].Options & tiDescending) != 0;
  const TKelpKeyLayout& layout = keyLayouts_[std::size_t(indexNo)];
  TKelpIndexList::Reader items(list);
  int32_t low = 0, high = list.Count() - (skipPos >= 0 ? 1 : 0) - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int32_t at = skipPos >= 0 && mid >= skipPos ? mid + 1 : mid;
    std::string_view stored;
    if (!cache.Find(items[at].RecordNo, stored)) return -1;
    int c = layout.Compare(key, stored);
    if (descending) c = -c;
    if (c == 0) return mid + 1;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;  // no equal key: the caller's own way decides
}

std::string TKelpTableIO::UniqueText(int indexNo, const PlainRecord& rec) const {
  std::string text;
  bool firstField = true;
  for (int32_t f : indexDefs_[std::size_t(indexNo)].FieldNos) {
    TFieldBufferItem item;
    item.FieldType = fieldDefs_[std::size_t(f)].FieldType;
    TOptimBlobStream blob;
    if (item.IsBlob()) {
      const auto& b = rec.blobs[std::size_t(f)];
      blob.WriteString(b);
      item.Buffer = &blob;
    } else {
      item.Buffer = const_cast<uint8_t*>(rec.image.data() + fieldOffsets_[std::size_t(f)]);
      item.FieldSize = slotSizes_[std::size_t(f)];
    }
    if (!firstField) text += ",";
    text += item.AsString();
    firstField = false;
  }
  return text;
}

std::vector<int32_t> TKelpTableIO::CheckUniqueAndPlace(const std::vector<std::string>& keys, const PlainRecord& rec) {
  std::vector<int32_t> positions(indexDefs_.size(), -1);
  for (std::size_t i = 0; i < indexDefs_.size(); ++i) {
    if (!(indexDefs_[i].Options & (tiPrimary | tiUnique))) continue;
    int compare;
    const int32_t pos = SearchCoded(int(i), lists_[i + 1], keys[i], compare, kStopAtEqual);
    if (compare == 0) DatabaseError("Invalid unique field value '" + UniqueText(int(i), rec) + "'");
    positions[i] = InsertPosAfter(pos, compare);
  }
  for (std::size_t i = 0; i < indexDefs_.size(); ++i)
    if (positions[i] < 0) positions[i] = InsertPosFor(int(i), keys[i]);
  return positions;
}

void TKelpTableIO::CheckUnique(const std::vector<std::string>& keys, const PlainRecord& rec, int32_t selfRecordNo,
                               const std::vector<bool>* settled) {
  for (std::size_t i = 0; i < indexDefs_.size(); ++i) {
    if (!(indexDefs_[i].Options & (tiPrimary | tiUnique))) continue;
    if (settled && (*settled)[i]) continue;
    int compare;
    int32_t pos = SearchCoded(int(i), lists_[i + 1], keys[i], compare, kStopAtEqual);
    if (compare == 0 && lists_[i + 1][pos].RecordNo != selfRecordNo)
      DatabaseError("Invalid unique field value '" + UniqueText(int(i), rec) + "'");
  }
}

}  // namespace quillo
