/*
 * Reads and writes the records of one table in a KelpDB file, keeping in memory the table header,
 * the record tab, the file offsets of its chunk chains and one list per index plus a physical list
 * at place 0. Open and Close count nested opens and load or drop that state under the file lock.
 * Every write takes the lock, syncs with the file, settles keys, uniqueness and positions, codes
 * all values, then writes data before the links and header that make it visible; memory changes
 * only after every write succeeded, and a failure marks the state stale.
 */
#include "dbengine/KelpTableIO.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "dbengine/Hash_CheckSum.h"
#include "dbengine/KelpDBFileIO.h"
#include "dbengine/KelpDBHelpers.h"
#include "dbengine/KelpDBPlacement.h"
#include "dbengine/KelpDBSlots.h"
#include "dbengine/OptimBlobStream.h"
#include "platform/ByteCoding.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"

namespace quillo {

using namespace kelpdb;

namespace {
// Number of rewrites WriteBlobVerified tries after a failed check; the area is read back at most
// kVerifyRetries + 1 times.
constexpr int kVerifyRetries = 3;
// Offset, inside the raw table header, of the first index item; kIndexTabOffsetRel is the offset,
// inside one item, of its tab-offset word, with the head word right after it.
constexpr int32_t kIndexItemsRel = 4181;
constexpr int32_t kIndexTabOffsetRel = 66;

// Equal handling for BinarySearch: stop at any equal key, or keep going for the first or last of a
// run of equal keys.
enum SearchMode { kStopAtEqual = 0, kFirstEqual = 1, kLastEqual = 2 };

std::string StreamBytes(TMemoryStream& m) {
  return std::string(reinterpret_cast<const char*>(m.Memory()), std::size_t(m.Size()));
}

// Round-trips the bytes through two memory streams so the file's stream coder can apply encryption
// and compression; the coded result is copied out as a string.
std::string EncodeBytes(TKelpDBFileIO& io, const std::string& plain, bool encrypt, bool compress) {
  TMemoryStream source, dest;
  source.WriteString(plain);
  io.EncodeStream(source, dest, encrypt, compress);
  return StreamBytes(dest);
}

// The inverse of EncodeBytes, with the same two flags.
std::string DecodeBytes(TKelpDBFileIO& io, const std::string& coded, bool encrypt, bool compress) {
  TMemoryStream source, dest;
  source.WriteString(coded);
  io.DecodeStream(source, dest, encrypt, compress);
  return StreamBytes(dest);
}

// descriptorPos is the file position of the blob's descriptor inside a record image, that is the
// record offset plus the field offset.
std::string ReadBlobBytes(TKelpDBFileIO& io, int64_t descriptorPos, bool encrypt, bool compress) {
  TMemoryStream dest;
  io.ReadBlobData(dest, descriptorPos, 0, true, encrypt, compress);
  return StreamBytes(dest);
}

[[noreturn]] void InvalidFile(const TKelpDBFileIO& io) {
  DatabaseError("Database file '" + io.FileName() + "' is a invalid KelpDB");
}

// Change counters shared by the table I/O objects of this process, by file
// and table.
std::shared_ptr<std::atomic<uint64_t>> SharedGeneration(const TKelpDBFileIO& io, const std::string& table) {
  // The map and its mutex are function statics shared by every table object in the process;
  // entries hold weak pointers, so a counter lives only while some table object holds it and a
  // later call starts a fresh one at 0.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<std::atomic<uint64_t>>> counters;
  std::string key = io.FileName();
  // Disk file names are made canonical so two spellings of the same path share one counter; if
  // that fails the name is used as given.
  if (io.MediumType() == mtDisk) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(key, ec);
    if (!ec) key = canonical.string();
  }
  key += '\n';
  // The table name follows a newline and is upper-cased in ASCII, so 'orders' and 'Orders' in the
  // same file map to one key.
  for (char c : table) key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  std::lock_guard guard(mutex);
  auto& slot = counters[key];
  auto counter = slot.lock();
  if (!counter) {
    counter = std::make_shared<std::atomic<uint64_t>>(0);
    slot = counter;
  }
  return counter;
}
}  // namespace

struct TKelpTableIO::PlainRecord {
  std::vector<uint8_t> image;      // decoded slots; blob slots hold their descriptors
  std::vector<std::string> blobs;  // decoded blob data by field number
};

// Holds the database file lock for a scope; the destructor unlocks even when a DatabaseError is
// thrown inside.
class TKelpTableIO::FileLock {
 public:
  explicit FileLock(TKelpDBFileIO& io) : io_(io) { io_.Lock(); }
  ~FileLock() { io_.Unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  TKelpDBFileIO& io_;
};

TKelpTableIO::TKelpTableIO(TKelpDBFileIO& database) : io_(database) {}

// ---- open, load, unload ----

void TKelpTableIO::Open() {
  // Opens nest: only the first loads the table, and each Open needs a matching Close.
  if (openCount_ == 0) Load();
  ++openCount_;
}

void TKelpTableIO::Close() {
  // A Close with no open left does nothing; the last one drops the loaded state.
  if (openCount_ == 0) return;
  if (--openCount_ == 0) Unload();
}

void TKelpTableIO::Load() {
  FileLock lock(io_);
  LoadLocked();
}

void TKelpTableIO::Reload() {
  if (!IsOpen()) return;
  // If Load throws here, the table is left unloaded.
  Unload();
  Load();
}

void TKelpTableIO::Unload() {
  // Only loaded data is dropped; the table name, the open count and the shared counter are kept
  // for the next Load.
  fieldDefs_.clear();
  indexDefs_.clear();
  lists_.clear();
  keys_.clear();
  recordTab_.clear();
  recordTabChunks_.clear();
  indexTabChunks_.clear();
  loaded_ = false;
  stale_ = false;
}

void TKelpTableIO::CheckLoaded() const {
  if (!loaded_) DatabaseError("Table '" + tableName_ + "' is not open");
}

void TKelpTableIO::LoadLocked() {
  // Marked unloaded and stale first, so a throw anywhere below leaves the table refused by
  // CheckLoaded until a Load succeeds.
  loaded_ = false;
  stale_ = true;
  io_.LoadTableDirectory();
  tableNo_ = io_.GetTableIndex(tableName_);
  if (tableNo_ < 0) DatabaseError("Table '" + tableName_ + "' not found");
  // The shared counter is fetched once per object and its value noted before the header is read,
  // so a write by another object after this point is seen as a change.
  if (!generation_) generation_ = SharedGeneration(io_, tableName_);
  seenGeneration_ = generation_->load();
  io_.ReadTableHeader(tableNo_, header_);
  // The raw header bytes are kept for SyncWithFile's compare and as the base that WriteHeader
  // patches.
  ReadRawHeader(headerRaw_);
  // LoadIndexChain refills the list of links to repair.
  dangling_.clear();

  fieldDefs_.clear();
  fieldOffsets_.clear();
  slotSizes_.clear();
  recordSize_ = 0;
  autoIncFieldNo_ = -1;
  // Field offsets are running sums of slot sizes: slots of 4, 20 and 8 bytes give offsets 0, 4 and
  // 24 and a record size of 32. Only the first AutoInc field is used.
  for (std::size_t f = 0; f < header_.Fields.size(); ++f) {
    const auto& item = header_.Fields[f];
    fieldDefs_.push_back({item.Name, item.FieldType, item.Size, item.DataProcessing});
    fieldOffsets_.push_back(recordSize_);
    slotSizes_.push_back(FieldSlotSize(item));
    recordSize_ += slotSizes_.back();
    if (item.FieldType == ftAutoInc && autoIncFieldNo_ < 0) autoIncFieldNo_ = int(f);
  }
  indexDefs_.clear();
  for (const auto& x : header_.Indexes) indexDefs_.push_back({x.Name, x.Options, x.KeyFields()});

  io_.LoadRecordTab(header_, recordTab_, recordTabChunks_);
  const std::size_t indexCount = header_.Indexes.size();
  // List 0 is the physical order of live records; list i + 1 is the key order of index i.
  lists_.assign(indexCount + 1, TKelpIndexList());
  keys_.assign(indexCount, TKelpKeyCache());
  indexTabChunks_.assign(indexCount, TIntegerAry());
  std::vector<TKelpListItem> physical;
  physical.reserve(recordTab_.size());
  // A record's number is its place in the record tab; deleted records are left out of every list.
  for (std::size_t n = 0; n < recordTab_.size(); ++n)
    if (recordTab_[n].Deleted == 0) physical.push_back({recordTab_[n].Offset, int32_t(n)});
  lists_[0].Assign(physical);
  for (std::size_t i = 0; i < indexCount; ++i) LoadIndexChain(int(i));

  loaded_ = true;
  stale_ = false;
  ++loadCount_;
}

// Reads every chunk of the index's tab and follows its chain from the head.
// A link may pass through a record that is not counted yet (an append cut
// short before the record count was written): such records are not taken,
// the chain is followed through them, and the link is noted for repair. A
// repeated record ends the chain.
void TKelpTableIO::LoadIndexChain(int indexNo) {
  const auto& x = header_.Indexes[std::size_t(indexNo)];
  const int32_t count = header_.RecordCount;
  auto& chunks = indexTabChunks_[std::size_t(indexNo)];
  // A table with records but no index tab is invalid; with no records the chain stays empty.
  if (count == 0 || x.TabOffset == 0) {
    if (count > 0) InvalidFile(io_);
    return;
  }
  // Chunks needed for count items, rounded up: kChunkItems + 1 records need 2.
  const int32_t chunkCount = (count + kChunkItems - 1) / kChunkItems;
  const int64_t fileSize = io_.FileSize();
  std::vector<int32_t> next;
  std::vector<uint8_t> chunk(kIndexTabChunkSize);
  std::vector<int32_t> visited;
  int32_t offset = x.TabOffset;
  // The chunk after the counted ones is read too when one is linked: an
  // interrupted append may have started it.
  for (int32_t c = 0; c <= chunkCount; ++c) {
    // A chunk must lie wholly inside the file after the prologue and not repeat one already read,
    // so a looping link cannot keep the read going.
    const bool valid = offset >= kPrologueSize && int64_t(offset) + kIndexTabChunkSize <= fileSize &&
                       std::find(visited.begin(), visited.end(), offset) == visited.end();
    // The chunk after the counted ones is optional: a 0 or invalid link there just stops the read,
    // while a bad counted chunk makes the file invalid.
    if (c == chunkCount && (offset == 0 || !valid)) break;
    if (!valid) InvalidFile(io_);
    visited.push_back(offset);
    // Only counted chunks go into the chain used for item positions; the extra one is read just
    // for its links.
    if (c < chunkCount) chunks.push_back(offset);
    io_.ReadBuffer(chunk.data(), offset, chunk.size());
    // next[r] is the link word of item r: each item holds the record number and then the next
    // link, after the chunk's own 4-byte link word.
    for (int32_t k = 0; k < kChunkItems; ++k) next.push_back(int32_t(GetLE32(chunk.data() + 4 + k * kIndexTabItemSize + 4)));
    offset = int32_t(GetLE32(chunk.data()));
  }
  std::vector<TKelpListItem> order;
  order.reserve(std::size_t(lists_[0].Count()));
  std::vector<bool> seen(next.size(), false);
  int32_t lastCounted = -1;
  bool danglingNoted = false;
  int32_t r = x.Head;
  // The walk stops at a negative link, a link past the items read, or a record already visited.
  while (r >= 0 && std::size_t(r) < next.size() && !seen[std::size_t(r)]) {
    seen[std::size_t(r)] = true;
    // An uncounted record is skipped together with any uncounted ones that follow it. Example:
    // with count 10 and chain 3 -> 10 -> 11 -> 5, the entry {index, 3, 5} is noted and the walk
    // goes on at 5; a Pred of -1 means the head must be set instead.
    if (r >= count) {
      int32_t after = next[std::size_t(r)];
      while (after >= count && std::size_t(after) < next.size() && !seen[std::size_t(after)]) {
        seen[std::size_t(after)] = true;
        after = next[std::size_t(after)];
      }
      if (after >= count) after = -1;
      // Only the first such passage in an index is noted for repair.
      if (!danglingNoted) dangling_.push_back({indexNo, lastCounted, after});
      danglingNoted = true;
      r = after;
      continue;
    }
    lastCounted = r;
    // A deleted record keeps its place in the chain and can still be the predecessor of a repair,
    // but it is not listed.
    if (recordTab_[std::size_t(r)].Deleted == 0) order.push_back({recordTab_[std::size_t(r)].Offset, r});
    r = next[std::size_t(r)];
  }
  lists_[std::size_t(indexNo) + 1].Assign(order);
}

void TKelpTableIO::ReadRawHeader(std::vector<uint8_t>& raw) {
  raw.resize(kTableHeaderSize);
  io_.ReadBuffer(raw.data(), HeaderOffset(), raw.size());
}

// Under the lock, before a write: another writer (a second database object or
// another process) may have appended, emptied or relinked since our load.
void TKelpTableIO::SyncWithFile() {
  // A change by another object of this process shows in the shared counter; one by another process
  // shows as a different directory place or different raw header bytes.
  bool reload = stale_ || generation_->load() != seenGeneration_;
  if (!reload) {
    io_.LoadTableDirectory();
    int no = io_.GetTableIndex(tableName_);
    if (no < 0) DatabaseError("Table '" + tableName_ + "' not found");
    std::vector<uint8_t> raw;
    // The header is only compared when the table is at the same place; a moved table reloads
    // either way.
    if (no == tableNo_) ReadRawHeader(raw);
    reload = no != tableNo_ || raw != headerRaw_;
  }
  if (reload) LoadLocked();
  // Links noted at load are repaired before the caller's write, whether or not a reload happened.
  if (!dangling_.empty()) RepairDanglingLinks();
}

void TKelpTableIO::RepairDanglingLinks() {
  // Works on a header copy so header_ changes only after every write has succeeded.
  TKelpTableHeader h = header_;
  try {
    for (const auto& d : dangling_) {
      // A noted predecessor gets its next link rewritten; without one the index head is set,
      // stored as 0 when no counted record follows.
      if (d.Pred >= 0)
        WriteNext(d.IndexNo, indexTabChunks_[std::size_t(d.IndexNo)], d.Pred, d.NewNext);
      else
        h.Indexes[std::size_t(d.IndexNo)].Head = d.NewNext < 0 ? 0 : d.NewNext;
    }
    WriteHeader(h);
  } catch (...) {
    // The file may be partly repaired, so this object and every other one for the table reload
    // before their next write.
    stale_ = true;
    ++*generation_;  // the others load afresh too
    throw;
  }
  header_ = std::move(h);
  dangling_.clear();
}

// Every successful write moves the shared change counter on.
void TKelpTableIO::WriteDone() { seenGeneration_ = ++*generation_; }

// ---- definitions ----

bool TKelpTableIO::ShouldEncrypt(int fieldNo) const {
  // A field with a nonzero DataProcessing value is never encrypted here, and by ShouldCompress
  // never compressed, whatever the file options say.
  return io_.Options().Encrypt != 0 && fieldDefs_.at(std::size_t(fieldNo)).DataProcessing == 0;
}

bool TKelpTableIO::ShouldCompress(int fieldNo) const {
  return io_.Options().CompressBlob != 0 && fieldDefs_.at(std::size_t(fieldNo)).DataProcessing == 0;
}

const TKelpIndexList& TKelpTableIO::IndexList(int listNo) const {
  CheckLoaded();
  // List numbers run from 0, the physical list, up to the index count.
  if (listNo < 0 || std::size_t(listNo) >= lists_.size()) DatabaseError("List index out of bounds");
  return lists_[std::size_t(listNo)];
}

int TKelpTableIO::GetPrimaryIndex() const {
  // The first index with the primary option wins; -1 when none has it.
  for (std::size_t i = 0; i < indexDefs_.size(); ++i)
    if (indexDefs_[i].Options & tiPrimary) return int(i);
  return -1;
}

int32_t TKelpTableIO::HeaderOffset() const { return io_.Directory().Offsets.at(std::size_t(tableNo_)); }

// ---- values ----

TKelpPlainValue TKelpTableIO::PlainValue(const PlainRecord& rec, int fieldNo) const {
  // Blob values come from the decoded blob bytes, all others from their whole slot in the plain
  // image.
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
    // A blob field with no stream attached stores empty data.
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
    // Text stops at the first NUL within the given bytes, so a NUL-terminated buffer longer than
    // its text is cut there.
    const void* nul = given ? std::memchr(src, 0, given) : nullptr;
    std::size_t len = nul ? std::size_t(static_cast<const uint8_t*>(nul) - src) : given;
    PutStringSlot(slot, def.Size, std::string_view(reinterpret_cast<const char*>(src), len));
    return;
  }
  // Other types: the slot is cleared, then filled from the buffer, cut to the slot size when the
  // buffer is larger.
  std::memset(slot, 0, slotSize);
  if (given) std::memcpy(slot, src, std::min(given, slotSize));
}

TKelpTableIO::PlainRecord TKelpTableIO::PlainFromBuffers(const TFieldBuffers& buffers) const {
  PlainRecord rec;
  rec.image.assign(std::size_t(recordSize_), 0);
  rec.blobs.resize(fieldDefs_.size());
  // Inactive fields and fields past the buffer count stay zero, with empty blobs.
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
      // The descriptor is copied as stored, without decoding, and the blob bytes are read and
      // decoded from the area it points at.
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
  // 0, a negative count or one too large means all key fields: for a 3-field index, 2 gives 2,
  // while 0 or 5 gives 3.
  return fieldCount <= 0 || fieldCount > all ? all : fieldCount;
}

// Key parts are appended in index field order, each coded by AppendKeyPart for its field type and
// the index's case option; whole keys are then compared with CompareCodedKeys.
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
  // A field the buffers do not reach, a blob without a stream or a buffer without size gives an
  // empty value.
  if (fieldNo >= buffers.Count()) return {};
  const auto& item = buffers.Items(fieldNo);
  if (item.IsBlob()) {
    TOptimBlobStream* s = item.BlobStream();
    if (!s) return {};
    std::string_view bytes = s->Bytes();
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }
  if (!item.Buffer || item.FieldSize <= 0) return {};
  return {static_cast<const uint8_t*>(item.Buffer), std::size_t(item.FieldSize)};
}
}  // namespace

// Unlike CodedKey, values come straight from the caller's buffers, so AppendKeyPart gets each
// buffer's full FieldSize bytes.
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

// The coded key of a stored record, from the cache or read from the file.
std::string_view TKelpTableIO::StoredKey(int indexNo, const TKelpListItem& item) {
  auto& cache = keys_[std::size_t(indexNo)];
  // On a miss the record image is read and only the key fields are decoded; the coded key is then
  // cached by record number.
  if (!cache.Has(item.RecordNo)) {
    std::vector<uint8_t> raw;
    ReadImage(item.RecordOffset, raw);
    PlainRecord rec = PlainFromImage(item, raw, KeyFieldsOf(indexNo));
    cache.Put(item.RecordNo, CodedKey(indexNo, rec, 0));
  }
  return cache.Get(item.RecordNo);
}

// ---- searches ----

// low/high binary search: mid := (low + high) div 2. kStopAtEqual stops at
// the first equal key; the bound modes go on left (first) or right (last) of
// every equal key. Until an equal key is met, the result and compare follow
// the last probe.
template <typename Probe>
int32_t TKelpTableIO::BinarySearch(int32_t count, Probe probe, int& compare, int mode) {
  // An empty list returns -1 with compare -2. With keys 10, 20, 20, 30 and key 20, kFirstEqual
  // ends at 1 and kLastEqual at 2, both with compare 0; key 25 ends at the probe of 30, position
  // 3, with compare -1, meaning the key sorts before that item.
  int32_t low = 0, high = count - 1, result = -1;
  bool equalMet = false;
  compare = -2;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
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

// skipPos: search the list as if the item at skipPos were not there.
int32_t TKelpTableIO::SearchCoded(int indexNo, const TKelpIndexList& list, std::string_view key, int& compare,
                                  int mode, int32_t skipPos) {
  // A descending index negates every probe, so the same ascending search serves both orders.
  const bool descending = (indexDefs_[std::size_t(indexNo)].Options & tiDescending) != 0;
  // With skipPos the list is searched one shorter and probes at or past it shift by one: in 5
  // items with skipPos 2, positions 0 to 3 probe items 0, 1, 3 and 4, and the result counts
  // positions without the skipped item.
  const int32_t count = list.Count() - (skipPos >= 0 ? 1 : 0);
  return BinarySearch(
      count,
      [&](int32_t pos) {
        int32_t at = skipPos >= 0 && pos >= skipPos ? pos + 1 : pos;
        int c = CompareCodedKeys(key, StoredKey(indexNo, list[at]));
        return descending ? -c : c;
      },
      compare, mode);
}

int32_t TKelpTableIO::InsertPosFor(int indexNo, std::string_view key, int32_t skipPos) {
  int compare;
  // Insert position: 0 in an empty list, before the last probe when the key sorts before it,
  // otherwise after it; an equal key goes right after whichever equal item the search stopped at.
  int32_t pos = SearchCoded(indexNo, lists_[std::size_t(indexNo) + 1], key, compare, kStopAtEqual, skipPos);
  if (compare == -2) return 0;
  return compare == -1 ? pos : pos + 1;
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
        // Each probe reads and decodes the record's key fields from the file; this path does not
        // use the key cache.
        TKelpListItem item = list[pos];
        ReadImage(item.RecordOffset, raw);
        PlainRecord rec = PlainFromImage(item, raw, wanted);
        int c = 0;
        // Fields compare in index order and the first difference decides.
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
  // Partial searches compare decoded field values one by one; full ones compare coded keys built
  // from the buffers.
  if (partial) return SearchPartial(buffers, list, fieldCount, compare, kStopAtEqual, indexNo);
  return SearchCoded(indexNo, list, CodedKeyFromBuffers(indexNo, buffers, fieldCount), compare, kStopAtEqual);
}

int32_t TKelpTableIO::SearchIndexBound(const TFieldBuffers& buffers, const TKelpIndexList& list, bool partial,
                                       int fieldCount, int& compare, bool first, int indexNo) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  int mode = first ? kFirstEqual : kLastEqual;
  if (partial) return SearchPartial(buffers, list, fieldCount, compare, mode, indexNo);
  return SearchCoded(indexNo, list, CodedKeyFromBuffers(indexNo, buffers, fieldCount), compare, mode);
}

int32_t TKelpTableIO::SearchInsertPos(const TFieldBuffers& buffers, int indexNo) {
  CheckLoaded();
  if (indexNo < 0 || std::size_t(indexNo) >= indexDefs_.size()) DatabaseError("List index out of bounds");
  // The key is built from the plain record, the same way AppendRecord builds it.
  PlainRecord rec = PlainFromBuffers(buffers);
  return InsertPosFor(indexNo, CodedKey(indexNo, rec, 0));
}

std::string TKelpTableIO::UniqueText(int indexNo, const PlainRecord& rec) const {
  std::string text;
  bool firstField = true;
  // Every key field is rendered through TFieldBufferItem::AsString and joined with commas for the
  // error text; a blob goes through a temporary blob stream put in Buffer.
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

void TKelpTableIO::CheckUnique(const std::vector<std::string>& keys, const PlainRecord& rec, int32_t selfRecordNo) {
  for (std::size_t i = 0; i < indexDefs_.size(); ++i) {
    // Only primary and unique indexes are checked.
    if (!(indexDefs_[i].Options & (tiPrimary | tiUnique))) continue;
    int compare;
    int32_t pos = SearchCoded(int(i), lists_[i + 1], keys[i], compare, kStopAtEqual);
    // An equal key found for another record raises; selfRecordNo -1 on append makes any equal key
    // raise, while a modified record may keep its own key.
    if (compare == 0 && lists_[i + 1][pos].RecordNo != selfRecordNo)
      DatabaseError("Invalid unique field value '" + UniqueText(int(i), rec) + "'");
  }
}

// ---- reading ----

void TKelpTableIO::ReadImage(int32_t recordOffset, std::vector<uint8_t>& raw) {
  raw.resize(std::size_t(recordSize_));
  // An offset inside the prologue or an image reaching past the file end marks the file invalid
  // before anything is read.
  if (recordOffset < kPrologueSize || int64_t(recordOffset) + recordSize_ > io_.FileSize())
    DatabaseError("Database file '" + io_.FileName() + "' is a invalid KelpDB");
  io_.ReadBuffer(raw.data(), recordOffset, raw.size());
}

void TKelpTableIO::EncodeSlot(int fieldNo, const uint8_t* plain, uint8_t* coded) {
  // Slots are coded whole and only the encryption flag is passed; compression is chosen for blobs
  // alone.
  io_.EncodeBuffer(plain, coded, ShouldEncrypt(fieldNo), slotSizes_[std::size_t(fieldNo)]);
}

void TKelpTableIO::DecodeSlot(int fieldNo, const uint8_t* coded, uint8_t* plain) {
  io_.DecodeBuffer(coded, plain, ShouldEncrypt(fieldNo), slotSizes_[std::size_t(fieldNo)]);
}

void TKelpTableIO::ReadRecord(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t pos) {
  CheckLoaded();
  // The read uses the loaded positions without syncing with the file.
  FileLock lock(io_);
  TKelpListItem item = list[pos];
  std::vector<uint8_t> raw;
  ReadImage(item.RecordOffset, raw);
  std::vector<uint8_t> plain;
  const int n = std::min(buffers.Count(), int(fieldDefs_.size()));
  for (int f = 0; f < n; ++f) {
    auto& b = buffers.Items(f);
    if (!b.Active) continue;
    const int32_t off = fieldOffsets_[std::size_t(f)];
    if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) {
      // Blob data is not read here: the stream is only handed the descriptor's file position and
      // the coding flags.
      if (TOptimBlobStream* s = b.BlobStream())
        s->SetBlobInfo(&io_, item.RecordOffset + off, ShouldEncrypt(f), ShouldCompress(f));
      continue;
    }
    if (!b.Buffer || b.FieldSize <= 0) continue;
    // The slot is coded as a whole; decode it whole, then hand over what fits.
    plain.resize(std::size_t(slotSizes_[std::size_t(f)]));
    DecodeSlot(f, raw.data() + off, plain.data());
    auto* dest = static_cast<uint8_t*>(b.Buffer);
    std::size_t size = std::size_t(b.FieldSize);
    std::size_t copied = std::min(size, plain.size());
    std::memcpy(dest, plain.data(), copied);
    // A caller buffer larger than the slot is zero-filled past the copied part.
    if (copied < size) std::memset(dest + copied, 0, size - copied);
  }
}

void TKelpTableIO::ReadFieldData(TStream& dest, int32_t recordNo, int fieldNo) {
  CheckLoaded();
  // recordNo is a record number, not a list position, and must be below the record count.
  if (recordNo < 0 || recordNo >= header_.RecordCount || fieldNo < 0 || std::size_t(fieldNo) >= fieldDefs_.size())
    DatabaseError("List index out of bounds");
  const bool blob = IsBlobFieldType(fieldDefs_[std::size_t(fieldNo)].FieldType);
  // The record is found through its record-tab item, and compression is asked for blobs only.
  io_.ReadFieldData(dest, RecordTabItemPos(recordTabChunks_, recordNo), ShouldCompress(fieldNo) && blob,
                    ShouldEncrypt(fieldNo), blob, slotSizes_[std::size_t(fieldNo)],
                    fieldOffsets_[std::size_t(fieldNo)]);
}

// ---- writing helpers ----

int32_t TKelpTableIO::ReadNext(int, const TIntegerAry& chunks, int32_t recordNo) {
  uint8_t word[4];
  // The next link is the second word of the index item.
  io_.ReadBuffer(word, IndexTabItemPos(chunks, recordNo) + 4, 4);
  return int32_t(GetLE32(word));
}

void TKelpTableIO::WriteNext(int, const TIntegerAry& chunks, int32_t recordNo, int32_t next) {
  uint8_t word[4];
  PutLE32(word, uint32_t(next));
  io_.WriteBuffer(word, IndexTabItemPos(chunks, recordNo) + 4, 4);
}

void TKelpTableIO::WriteHeader(const TKelpTableHeader& h) {
  // Only the chunk words, the last AutoInc and each index's tab offset and head are patched into a
  // copy of the loaded raw bytes.
  std::vector<uint8_t> raw = headerRaw_;
  PutLE32(raw.data() + kHeaderChunkWordsRel, uint32_t(h.FirstChunk));
  PutLE32(raw.data() + kHeaderChunkWordsRel + 4, uint32_t(h.RecordCount));
  PutLE32(raw.data() + kHeaderLastAutoIncRel, uint32_t(h.LastAutoInc));
  for (std::size_t i = 0; i < h.Indexes.size(); ++i) {
    uint8_t* words = raw.data() + kIndexItemsRel + i * kIndexItemSize + kIndexTabOffsetRel;
    PutLE32(words, uint32_t(h.Indexes[i].TabOffset));
    PutLE32(words + 4, uint32_t(h.Indexes[i].Head));
  }
  // Only the span from the first to the last changed byte goes out, in one write: if just the
  // record count changed, at most its 4 bytes are written; no change writes nothing.
  std::size_t first = 0, last = raw.size();
  while (first < last && raw[first] == headerRaw_[first]) ++first;
  while (last > first && raw[last - 1] == headerRaw_[last - 1]) --last;
  if (first == last) return;
  io_.WriteBuffer(raw.data() + first, int64_t(HeaderOffset()) + int64_t(first), last - first);
  // The loaded copy follows the file only after the write succeeded.
  headerRaw_ = std::move(raw);
}

// Writes a blob area (data, then zero padding). With the CRC32 option the
// data is read back, decoded and checked against the plain bytes; a mismatch
// rewrites freshly coded bytes, at most kVerifyRetries times.
void TKelpTableIO::WriteBlobVerified(int fieldNo, int32_t offset, const std::string& coded,
                                     const std::string& plain) {
  WriteBlobArea(io_, offset, coded);
  if (io_.Options().CRC32 == 0) return;
  // The check compares decoded bytes with the plain bytes by size and CRC32.
  const uint32_t crc = CalcCRC32(plain.data(), int(plain.size()));
  const bool encrypt = ShouldEncrypt(fieldNo), compress = ShouldCompress(fieldNo);
  std::string back, decoded;
  for (int attempt = 0;; ++attempt) {
    back.resize(coded.size());
    io_.ReadBuffer(back.data(), offset, back.size());
    decoded.clear();
    try {
      decoded = DecodeBytes(io_, back, encrypt, compress);
    } catch (const EDatabaseError&) {
      decoded.clear();  // counts as a mismatch
    }
    if (decoded.size() == plain.size() && CalcCRC32(decoded.data(), int(decoded.size())) == crc) return;
    // Attempts count from 0, so up to kVerifyRetries rewrites are made before the error.
    if (attempt == kVerifyRetries) DatabaseError("Blob data verification failed");
    std::string again = EncodeBytes(io_, plain, encrypt, compress);
    // The area and descriptor were sized for the first coded bytes, so a fresh coding of another
    // size cannot be written there.
    if (again.size() != coded.size()) DatabaseError("Blob data verification failed");
    WriteBlobArea(io_, offset, again);
  }
}

// ---- append ----

void TKelpTableIO::AppendRecord(TFieldBuffers& buffers, bool flush, TKelpTableEvents* events) {
  CheckLoaded();
  FileLock lock(io_);
  // Syncs first so keys, positions and the new record number come from the file as it is now.
  SyncWithFile();
  const std::size_t indexCount = indexDefs_.size();
  const std::size_t fieldCount = fieldDefs_.size();

  PlainRecord rec = PlainFromBuffers(buffers);
  int32_t lastAutoInc = header_.LastAutoInc;
  int32_t autoValue = 0;
  // AutoInc: 0 takes the last value plus one, a larger value raises the last, a smaller one is
  // kept as given. With last 41: 0 gives 42, 50 gives 50 and last 50, 7 gives 7 and last stays 41.
  if (autoIncFieldNo_ >= 0) {
    uint8_t* slot = rec.image.data() + fieldOffsets_[std::size_t(autoIncFieldNo_)];
    autoValue = int32_t(GetLE32(slot));
    if (autoValue == 0) {
      autoValue = lastAutoInc + 1;
      lastAutoInc = autoValue;
    } else if (autoValue > lastAutoInc) {
      lastAutoInc = autoValue;
    }
    PutLE32(slot, uint32_t(autoValue));
  }

  std::vector<std::string> keys(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) keys[i] = CodedKey(int(i), rec, 0);
  // Uniqueness and insert positions are settled against the loaded lists before anything is
  // written.
  CheckUnique(keys, rec, -1);
  std::vector<int32_t> positions(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) positions[i] = InsertPosFor(int(i), keys[i]);

  // Code every value before anything is written.
  std::vector<uint8_t> image(std::size_t(recordSize_), 0);
  std::vector<std::string> coded(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      coded[f] = EncodeBytes(io_, rec.blobs[f], ShouldEncrypt(int(f)), ShouldCompress(int(f)));
    else
      EncodeSlot(int(f), rec.image.data() + fieldOffsets_[f], image.data() + fieldOffsets_[f]);
  }

  // Placement: everything goes at the end of the file, in this order.
  const int32_t n = header_.RecordCount;
  const bool newChunks = n % kChunkItems == 0;
  const int64_t fileSize = io_.FileSize();
  int64_t cursor = fileSize;
  const int32_t recordChunk = newChunks ? int32_t(cursor) : 0;
  if (newChunks) cursor += kRecordTabChunkSize;
  const int32_t recordOffset = int32_t(cursor);
  cursor += recordSize_;
  std::vector<int32_t> blobOffsets(fieldCount, 0);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    blobOffsets[f] = int32_t(cursor);
    cursor += BlobAllocatedSize(int32_t(coded[f].size()));
  }
  std::vector<int32_t> indexChunks(indexCount, 0);
  if (newChunks)
    for (std::size_t i = 0; i < indexCount; ++i, cursor += kIndexTabChunkSize) indexChunks[i] = int32_t(cursor);
  // The whole growth is checked before the first write.
  io_.CheckRoomFor(cursor - fileSize);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    TBlobDescriptor d;
    d.Offset = blobOffsets[f];
    d.StoredSize = int32_t(coded[f].size());
    d.AllocSize = BlobAllocatedSize(d.StoredSize);
    // Every blob field gets an area and a descriptor in the coded image, whatever its size.
    EncodeBlobDescriptor(image.data() + fieldOffsets_[f], d);
  }

  // Chains and header are changed on copies, so the loaded state stays as it was if a write
  // throws.
  TIntegerAry recordChunks = recordTabChunks_;
  std::vector<TIntegerAry> chainChunks = indexTabChunks_;
  TKelpTableHeader h = header_;
  try {
    if (newChunks) {
      std::vector<uint8_t> chunk(kRecordTabChunkSize, 0);
      // A new chunk is written with the record's item already in its first slot and a 0 link word.
      PutLE32(chunk.data() + 4, uint32_t(recordOffset));
      io_.WriteBuffer(chunk.data(), recordChunk, chunk.size());
      // The first record's chunk becomes the header's first chunk, written with the header at the
      // end; otherwise the previous chunk's link is set now.
      if (n == 0) {
        h.FirstChunk = recordChunk;
      } else {
        uint8_t word[4];
        PutLE32(word, uint32_t(recordChunk));
        io_.WriteBuffer(word, recordChunks.back(), 4);
      }
      recordChunks.push_back(recordChunk);
    } else {
      uint8_t item[kRecordTabItemSize] = {};
      PutLE32(item, uint32_t(recordOffset));
      io_.WriteBuffer(item, RecordTabItemPos(recordChunks, n), sizeof item);
    }
    io_.WriteBuffer(image.data(), recordOffset, image.size());
    for (std::size_t f = 0; f < fieldCount; ++f)
      if (IsBlobFieldType(fieldDefs_[f].FieldType)) WriteBlobVerified(int(f), blobOffsets[f], coded[f], rec.blobs[f]);

    for (std::size_t i = 0; i < indexCount; ++i) {
      if (!newChunks) continue;
      std::vector<uint8_t> chunk(kIndexTabChunkSize, 0);
      io_.WriteBuffer(chunk.data(), indexChunks[i], chunk.size());
      // For the first record each index's tab offset goes into the header copy and its chain
      // starts afresh.
      if (n == 0) {
        chainChunks[i].clear();
        h.Indexes[i].TabOffset = indexChunks[i];
      } else if (!chainChunks[i].empty()) {
        uint8_t word[4];
        PutLE32(word, uint32_t(indexChunks[i]));
        io_.WriteBuffer(word, chainChunks[i].back(), 4);
      }
      chainChunks[i].push_back(indexChunks[i]);
    }
    // Each chain: the new record's item first, then the link to it (a head
    // goes with the header at the end).
    for (std::size_t i = 0; i < indexCount; ++i) {
      int32_t next = -1, pred = -1;
      // The first record is the whole chain, ending in -1.
      if (n == 0) {
        next = -1;
      } else if (positions[i] == 0) {
        next = h.Indexes[i].Head;
        h.Indexes[i].Head = n;
      } else {
        // The predecessor is the list item before the insert position; its next is read from the
        // file rather than taken from the list, since deleted records stay in the chain though not
        // in the list.
        pred = lists_[i + 1][positions[i] - 1].RecordNo;
        next = ReadNext(int(i), chainChunks[i], pred);
      }
      uint8_t item[kIndexTabItemSize];
      PutLE32(item, uint32_t(n));
      PutLE32(item + 4, uint32_t(next));
      // The new item is written before the predecessor's link, so a cut before the header leaves
      // at worst a counted record linked to an uncounted one, which LoadIndexChain notes and
      // SyncWithFile repairs.
      io_.WriteBuffer(item, IndexTabItemPos(chainChunks[i], n), sizeof item);
      if (pred >= 0) WriteNext(int(i), chainChunks[i], pred, n);
    }
    // Last, in one write: the heads, tab offsets and the record count that
    // makes the new record part of the table.
    h.RecordCount = n + 1;
    h.LastAutoInc = lastAutoInc;
    WriteHeader(h);
  } catch (...) {
    // The file's state is now unknown to every loaded object, so all of them reload before their
    // next write.
    stale_ = true;
    ++*generation_;  // the others load afresh too
    throw;
  }

  header_ = std::move(h);
  recordTabChunks_ = std::move(recordChunks);
  indexTabChunks_ = std::move(chainChunks);
  recordTab_.push_back({recordOffset, 0});
  const TKelpListItem item{recordOffset, n};
  // In memory the record joins the physical list at its end and each index list at its searched
  // position.
  lists_[0].Add(item);
  // Events see the physical list as index -1 with position -1, then each index with its insert
  // position, before that list changes.
  if (events) events->RecordAppended(-1, -1, item);
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (events) events->RecordAppended(int(i), positions[i], item);
    lists_[i + 1].Insert(positions[i], item);
    keys_[i].Put(n, keys[i]);
  }
  WriteDone();
  // The generated or given AutoInc value is written back to the caller's buffer when it is active
  // and has room for 4 bytes.
  if (autoIncFieldNo_ >= 0 && std::size_t(autoIncFieldNo_) < std::size_t(buffers.Count())) {
    auto& b = buffers.Items(autoIncFieldNo_);
    if (b.Active && b.Buffer && b.FieldSize >= 4) PutLE32(static_cast<uint8_t*>(b.Buffer), uint32_t(autoValue));
  }
  if (flush) io_.Flush();
}

// ---- modify ----

void TKelpTableIO::ModifyRecord(TFieldBuffers& buffers, int32_t physPos, bool flush, TKelpTableEvents* events) {
  CheckLoaded();
  FileLock lock(io_);
  SyncWithFile();
  // physPos is a position in the physical list, not a record number.
  if (physPos < 0 || physPos >= lists_[0].Count()) DatabaseError("List index out of bounds");
  const std::size_t indexCount = indexDefs_.size();
  const std::size_t fieldCount = fieldDefs_.size();
  const TKelpListItem item = lists_[0][physPos];
  const int32_t n = item.RecordNo;

  std::vector<uint8_t> raw;
  ReadImage(item.RecordOffset, raw);
  // Which fields the buffers give; the others keep their stored values.
  std::vector<bool> given(fieldCount, false);
  // Active buffers are the given fields; the others keep their stored values.
  for (int f = 0; f < std::min(buffers.Count(), int(fieldCount)); ++f) given[std::size_t(f)] = buffers.Items(f).Active;
  std::vector<bool> decodeWanted(fieldCount, false);
  for (std::size_t f = 0; f < fieldCount; ++f)
    decodeWanted[f] = !IsBlobFieldType(fieldDefs_[f].FieldType) || !given[f];
  // Stored blobs are read only when an index needs them.
  std::vector<bool> keyField(fieldCount, false);
  for (std::size_t i = 0; i < indexCount; ++i)
    for (int32_t f : indexDefs_[i].FieldNos) keyField[std::size_t(f)] = true;
  for (std::size_t f = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(fieldDefs_[f].FieldType) && !given[f] && !keyField[f]) decodeWanted[f] = false;
  PlainRecord rec = PlainFromImage(item, raw, decodeWanted);
  for (std::size_t f = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      std::memcpy(rec.image.data() + fieldOffsets_[f], raw.data() + fieldOffsets_[f], kBlobDescriptorSize);

  int32_t lastAutoInc = header_.LastAutoInc;
  bool autoFromStore = false;
  int32_t autoValue = 0;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!given[f]) continue;
    const auto& b = buffers.Items(int(f));
    if (int(f) == autoIncFieldNo_) {
      // AutoInc 0 keeps the stored value, for the unique check and indexes too.
      const auto stored = int32_t(GetLE32(rec.image.data() + fieldOffsets_[f]));
      PutBufferValue(rec, int(f), b);
      autoValue = int32_t(GetLE32(rec.image.data() + fieldOffsets_[f]));
      if (autoValue == 0) {
        autoValue = stored;
        // Example: stored 12 and given 0 keep 12, leave the coded slot untouched and report 12
        // back to the caller's buffer; given 30 with a last value of 25 raises the last to 30.
        autoFromStore = true;
        PutLE32(rec.image.data() + fieldOffsets_[f], uint32_t(stored));
      } else if (autoValue > lastAutoInc) {
        lastAutoInc = autoValue;
      }
      continue;
    }
    PutBufferValue(rec, int(f), b);
  }

  std::vector<std::string> keys(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) keys[i] = CodedKey(int(i), rec, 0);
  // The record's own keys do not count as duplicates.
  CheckUnique(keys, rec, n);

  // Code every given value into a copy of the stored image.
  std::vector<uint8_t> image = raw;
  // An AutoInc value kept from the store leaves that slot's stored coded bytes in place.
  std::vector<std::string> coded(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!given[f]) continue;
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      coded[f] = EncodeBytes(io_, rec.blobs[f], ShouldEncrypt(int(f)), ShouldCompress(int(f)));
    else if (!(int(f) == autoIncFieldNo_ && autoFromStore))
      EncodeSlot(int(f), rec.image.data() + fieldOffsets_[f], image.data() + fieldOffsets_[f]);
  }
  // Blob placement, in field order, with the end of the file moving along.
  const int64_t fileSize = io_.FileSize();
  int64_t fileEnd = fileSize;
  std::vector<TBlobDescriptor> placed(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!given[f] || !IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    const TBlobDescriptor old = DecodeBlobDescriptor(raw.data() + fieldOffsets_[f]);
    TBlobDescriptor d = old;
    d.StoredSize = int32_t(coded[f].size());
    // A reusable old area must lie inside the file, up to the end as moved by earlier blobs of
    // this call, and be a nonzero whole number of units.
    const bool oldValid = old.Offset >= kPrologueSize && old.AllocSize > 0 && old.AllocSize % kBlobAreaUnit == 0 &&
                          int64_t(old.Offset) + old.AllocSize <= fileEnd;
    // Three cases: new bytes below the old allocation keep the area and change only the stored
    // size; an area that ends the file is resized in place; otherwise a new area starts at the
    // moving end and the old one is left as it is. Two blobs moved from end F land at F and at F
    // plus the first's allocation.
    if (oldValid && d.StoredSize < old.AllocSize) {
      // stays in its area
    } else if (oldValid && int64_t(old.Offset) + old.AllocSize == fileEnd) {
      d.AllocSize = BlobAllocatedSize(d.StoredSize);
      fileEnd = int64_t(old.Offset) + d.AllocSize;
    } else {
      d.Offset = int32_t(fileEnd);
      d.AllocSize = BlobAllocatedSize(d.StoredSize);
      fileEnd += d.AllocSize;
    }
    placed[f] = d;
    EncodeBlobDescriptor(image.data() + fieldOffsets_[f], d);
  }
  // Only growth past the current file size is checked.
  if (fileEnd > fileSize) io_.CheckRoomFor(fileEnd - fileSize);

  // Where the record goes in each index.
  std::vector<int32_t> from(indexCount), to(indexCount), before(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) {
    // The record must be in every index list; a record missing from one marks the file invalid.
    from[i] = lists_[i + 1].PosOfRecord(n);
    if (from[i] < 0) DatabaseError("Database file '" + io_.FileName() + "' is a invalid KelpDB");
  }
  for (std::size_t i = 0; i < indexCount; ++i) {
    const int32_t p = from[i];
    // to is the insert position counted without the record; before is the same place counted in
    // the full list. Example: with a, b, X, c, d and X now sorting between c and d, to is 3 and
    // before is 4; a to of 2 gives before 2, equal to from, so X stays.
    const int32_t j = InsertPosFor(int(i), keys[i], p);
    to[i] = j;
    before[i] = p < j ? j + 1 : j;
  }

  TKelpTableHeader h = header_;
  try {
    // Blob areas are written before the image whose descriptors point at them.
    for (std::size_t f = 0; f < fieldCount; ++f)
      if (given[f] && IsBlobFieldType(fieldDefs_[f].FieldType))
        WriteBlobVerified(int(f), placed[f].Offset, coded[f], rec.blobs[f]);
    io_.WriteBuffer(image.data(), item.RecordOffset, image.size());
    for (std::size_t i = 0; i < indexCount; ++i) {
      const int32_t p = from[i], t = before[i];
      if (t == p) continue;
      const auto& list = lists_[i + 1];
      const auto& chunks = indexTabChunks_[i];
      // Unlinking: the record's predecessor in the list, or the head, takes over the record's next
      // link.
      const int32_t movedNext = ReadNext(int(i), chunks, n);
      if (p > 0) {
        WriteNext(int(i), chunks, list[p - 1].RecordNo, movedNext);
      } else {
        h.Indexes[i].Head = movedNext;
      }
      // Relinking after q, the list item before the new place; since before is never from + 1, q
      // is never the record itself. At place 0 the record becomes the head.
      if (t > 0) {
        const int32_t q = list[t - 1].RecordNo;
        WriteNext(int(i), chunks, n, ReadNext(int(i), chunks, q));
        WriteNext(int(i), chunks, q, n);
      } else {
        WriteNext(int(i), chunks, n, h.Indexes[i].Head);
        h.Indexes[i].Head = n;
      }
    }
    h.LastAutoInc = lastAutoInc;
    WriteHeader(h);
  } catch (...) {
    stale_ = true;
    ++*generation_;  // the others load afresh too
    throw;
  }

  header_ = std::move(h);
  WriteDone();
  // The event gets the full-list position before, the list's Move the position counted without the
  // record.
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (before[i] != from[i]) {
      if (events) events->RecordMoved(int(i), from[i], before[i]);
      lists_[i + 1].Move(from[i], to[i]);
    }
    keys_[i].Put(n, keys[i]);
  }
  // The kept stored AutoInc value is reported back to the caller's buffer.
  if (autoFromStore) {
    auto& b = buffers.Items(autoIncFieldNo_);
    if (b.Buffer && b.FieldSize >= 4) PutLE32(static_cast<uint8_t*>(b.Buffer), uint32_t(autoValue));
  }
  if (flush) io_.Flush();
}

// ---- delete and empty ----

void TKelpTableIO::DeleteRecord(int32_t physPos, bool flush) {
  CheckLoaded();
  FileLock lock(io_);
  SyncWithFile();
  if (physPos < 0 || physPos >= lists_[0].Count()) DatabaseError("List index out of bounds");
  const TKelpListItem item = lists_[0][physPos];
  try {
    // Deleting only sets the record-tab item's deleted flag; the record stays in every index chain
    // and is left out of the lists at load.
    io_.MarkRecordDeleted(RecordTabItemPos(recordTabChunks_, item.RecordNo));
  } catch (...) {
    stale_ = true;
    ++*generation_;  // the others load afresh too
    throw;
  }
  WriteDone();
  // In memory the record leaves each index list, its cached keys and the physical list.
  recordTab_[std::size_t(item.RecordNo)].Deleted = 1;
  for (std::size_t i = 0; i < indexDefs_.size(); ++i) {
    int32_t p = lists_[i + 1].PosOfRecord(item.RecordNo);
    if (p >= 0) lists_[i + 1].Delete(p);
    keys_[i].Forget(item.RecordNo);
  }
  lists_[0].Delete(physPos);
  if (flush) io_.Flush();
}

void TKelpTableIO::EmptyTable() {
  CheckLoaded();
  FileLock lock(io_);
  SyncWithFile();
  TKelpTableHeader h = header_;
  // Emptying only resets the header: no chunks, no records, AutoInc back to 0 and every index tab
  // and head 0; the old chunks, records and blobs stay in the file with nothing pointing at them.
  h.FirstChunk = 0;
  h.RecordCount = 0;
  h.LastAutoInc = 0;
  for (auto& x : h.Indexes) x.TabOffset = 0, x.Head = 0;
  try {
    WriteHeader(h);
    // The header change is always flushed here.
    io_.Flush();
  } catch (...) {
    stale_ = true;
    ++*generation_;  // the others load afresh too
    throw;
  }
  header_ = std::move(h);
  WriteDone();
  recordTab_.clear();
  recordTabChunks_.clear();
  // The list objects stay, one per index plus the physical one, only emptied.
  for (auto& c : indexTabChunks_) c.clear();
  for (auto& l : lists_) l.Clear();
  for (auto& k : keys_) k.Clear();
}

// ---- positions ----

int32_t TKelpTableIO::ConvertListPos(int fromIndex, int32_t pos, int toIndex) const {
  // Index numbers here are one below list numbers, so -1 names the physical list. A position is
  // mapped through its record number; -1 when out of range or not in the target list.
  const auto& src = IndexList(fromIndex + 1);
  if (pos < 0 || pos >= src.Count()) return -1;
  if (fromIndex == toIndex) return pos;
  return IndexList(toIndex + 1).PosOfRecord(src[pos].RecordNo);
}

// Returns the physical position of the record at pos, or -1.
int32_t TKelpTableIO::ListPosToPhysical(const TKelpIndexList& list, int32_t pos) const {
  if (pos < 0 || pos >= list.Count()) return -1;
  return IndexList(0).PosOfRecord(list[pos].RecordNo);
}

int32_t TKelpTableIO::IndexPosToList(int indexNo, int32_t pos, const TKelpIndexList& list) const {
  const auto& src = IndexList(indexNo + 1);
  if (pos < 0 || pos >= src.Count()) return -1;
  return list.PosOfRecord(src[pos].RecordNo);
}

// Index -1 is the physical list.
int32_t TKelpTableIO::IndexPosToPhysical(int indexNo, int32_t pos) const { return ConvertListPos(indexNo, pos, -1); }

}  // namespace quillo
