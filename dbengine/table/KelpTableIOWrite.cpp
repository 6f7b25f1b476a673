// Appending, modifying, deleting and emptying: every value is coded first,
// the chains are relinked on disk and the header goes last.
#include "dbengine/table/KelpTableIO.h"

#include <algorithm>
#include <array>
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
#include "platform/text/ScopeExit.h"

namespace quillo {

using namespace kelpdb;
using namespace kelptableio;

// ---- writing helpers ----

// Chain links are kept in memory as loaded and written, so relinking reads
// nothing from the file.
int32_t TKelpTableIO::ReadNext(int indexNo, const TIntegerAry& chunks, int32_t recordNo) {
  const auto& links = nextLinks_[std::size_t(indexNo)];
  if (recordNo >= 0 && std::size_t(recordNo) < links.size()) return links[std::size_t(recordNo)];
  uint8_t word[4];
  io_.ReadBuffer(word, IndexTabItemPos(chunks, recordNo) + kIndexTabNextRel, 4);
  return int32_t(GetLE32(word));
}

void TKelpTableIO::WriteNext(int indexNo, const TIntegerAry& chunks, int32_t recordNo, int32_t next) {
  uint8_t word[4];
  PutLE32(word, uint32_t(next));
  io_.WriteBuffer(word, IndexTabItemPos(chunks, recordNo) + kIndexTabNextRel, 4);
  RememberNext(indexNo, recordNo, next);
}

void TKelpTableIO::RememberNext(int indexNo, int32_t recordNo, int32_t next) {
  auto& links = nextLinks_[std::size_t(indexNo)];
  if (recordNo < 0) return;
  if (std::size_t(recordNo) >= links.size()) {
    // Appends add one link at a time: grown by an eighth, not doubled (26
    // indexes of 100 000 records would hold another 10 MB unused).
    if (std::size_t(recordNo) >= links.capacity())
      links.reserve(std::max(std::size_t(recordNo) + 1, links.size() + links.size() / 8 + 64));
    links.resize(std::size_t(recordNo) + 1, -1);
  }
  links[std::size_t(recordNo)] = next;
}

namespace {
// A table header as stored, with the words a write may change set from h,
// and the span [First, Last) of the words that differ from the stored ones.
struct HeaderWords {
  std::vector<uint8_t> Raw;
  std::size_t First = 0, Last = 0;
};

HeaderWords ChangedHeaderWords(const std::vector<uint8_t>& stored, const TKelpTableHeader& h) {
  HeaderWords out{stored, stored.size(), 0};
  auto put = [&](std::size_t at, int32_t value) {
    PutLE32(out.Raw.data() + at, uint32_t(value));
    if (std::memcmp(out.Raw.data() + at, stored.data() + at, 4) == 0) return;
    out.First = std::min(out.First, at);
    out.Last = std::max(out.Last, at + 4);
  };
  put(kHeaderFirstChunkRel, h.FirstChunk);
  put(kHeaderRecordCountRel, h.RecordCount);
  put(kHeaderLastAutoIncRel, h.LastAutoInc);
  for (std::size_t i = 0; i < h.Indexes.size(); ++i) {
    const std::size_t item = kHeaderIndexItemsRel + i * kIndexItemSize;
    put(item + kIndexTabOffsetRel, h.Indexes[i].TabOffset);
    put(item + kIndexHeadRel, h.Indexes[i].Head);
  }
  return out;
}
}  // namespace

void TKelpTableIO::WriteHeader(const TKelpTableHeader& h) {
  // Only these words can change; the write spans the ones that did.
  HeaderWords words = ChangedHeaderWords(headerRaw_, h);
  if (words.First >= words.Last) return;
  io_.WriteBuffer(words.Raw.data() + words.First, int64_t(HeaderOffset()) + int64_t(words.First),
                  words.Last - words.First);
  headerRaw_ = std::move(words.Raw);
}

void TKelpTableIO::WriteHeaderCountLast(const TKelpTableHeader& h) {
  TKelpTableHeader links = h;
  links.RecordCount = int32_t(GetLE32(headerRaw_.data() + kHeaderRecordCountRel));
  links.LastAutoInc = int32_t(GetLE32(headerRaw_.data() + kHeaderLastAutoIncRel));
  WriteHeader(links);
  try {
    WriteHeader(h);
  } catch (const EDatabaseError&) {
    // The failure may have come after the count reached the file: then the
    // record is in, and saying otherwise would be untrue.
    std::vector<uint8_t> raw;
    bool landed = false;
    try {
      ReadRawHeader(raw);
      landed = int32_t(GetLE32(raw.data() + kHeaderRecordCountRel)) == h.RecordCount;
    } catch (const EDatabaseError&) {
    }
    if (!landed) throw;
    headerRaw_ = std::move(raw);
  }
}

namespace {
// With the CRC32 option the blob area just written at offset is read back,
// decoded and checked against the plain bytes; a mismatch rewrites freshly
// coded bytes, at most kVerifyRetries times.
void VerifyBlobArea(TKelpDBFileIO& io, int32_t offset, const std::string& coded, const std::string& plain,
                    bool encrypt, bool compress) {
  if (io.Options().CRC32 == 0) return;
  const uint32_t crc = CalcCRC32(plain.data(), int(plain.size()));
  std::string back, decoded;
  for (int attempt = 0;; ++attempt) {
    back.resize(coded.size());
    io.ReadBuffer(back.data(), offset, back.size());
    decoded.clear();
    try {
      decoded = DecodeBytes(io, back, encrypt, compress);
    } catch (const EDatabaseError&) {
      decoded.clear();  // counts as a mismatch
    }
    if (decoded.size() == plain.size() && CalcCRC32(decoded.data(), int(decoded.size())) == crc) return;
    if (attempt == kVerifyRetries) DatabaseError("Blob data verification failed");
    std::string again = EncodeBytes(io, plain, encrypt, compress);
    if (again.size() != coded.size()) DatabaseError("Blob data verification failed");
    WriteBlobArea(io, offset, again);
  }
}
}  // namespace

// Writes a blob area (data, then zero padding), verified with CRC32.
void TKelpTableIO::WriteBlobVerified(int fieldNo, int32_t offset, const std::string& coded,
                                     const std::string& plain) {
  WriteBlobArea(io_, offset, coded);
  VerifyBlobArea(io_, offset, coded, plain, ShouldEncrypt(fieldNo), ShouldCompress(fieldNo));
}

// ---- append ----

void TKelpTableIO::AppendRecord(TFieldBuffers& buffers, bool flush, TKelpTableEvents* events) {
  CheckLoaded();
  flush = flush || io_.DurableWrites();
  TKelpDBFileLock lock(io_);
  SyncWithFile();
  const std::size_t indexCount = indexDefs_.size();
  const std::size_t fieldCount = fieldDefs_.size();

  PlainRecord rec = PlainFromBuffers(buffers);
  int32_t lastAutoInc = header_.LastAutoInc;
  int32_t autoValue = 0;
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
  const std::vector<int32_t> positions = CheckUniqueAndPlace(keys, rec);

  // Code every value before anything is written.
  std::vector<uint8_t> image(std::size_t(recordSize_), 0);
  std::vector<std::string> coded(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      coded[f] = EncodeBytes(io_, rec.blobs[f], ShouldEncrypt(int(f)), ShouldCompress(int(f)));
    else
      EncodeSlot(int(f), rec.image.data() + fieldOffsets_[f], image.data() + fieldOffsets_[f]);
  }

  // Placement: everything goes at the end of the file.
  const int32_t n = header_.RecordCount;
  std::vector<int32_t> blobSizes;
  for (std::size_t f = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(fieldDefs_[f].FieldType)) blobSizes.push_back(int32_t(coded[f].size()));
  const int64_t fileSize = io_.FileSize();
  const TAppendPlacement plan = PlanAppend(fileSize, n, recordSize_, blobSizes, int(indexCount));
  io_.CheckRoomFor(plan.FileEnd - fileSize);
  std::vector<int32_t> blobOffsets(fieldCount, 0);
  for (std::size_t f = 0, b = 0; f < fieldCount; ++f) {
    if (!IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    blobOffsets[f] = plan.Blobs[b].Offset;
    EncodeBlobDescriptor(image.data() + fieldOffsets_[f], plan.Blobs[b++]);
  }
  const bool newChunks = plan.NewChunks;
  const int32_t recordOffset = plan.RecordOffset;
  tabTails_.Check(loadCount_, n);

  TIntegerAry recordChunks = recordTabChunks_;
  std::vector<TIntegerAry> chainChunks = indexTabChunks_;
  if (newChunks) {
    recordChunks.push_back(plan.RecordTabChunk);
    for (std::size_t i = 0; i < indexCount; ++i) {
      if (n == 0) chainChunks[i].clear();
      chainChunks[i].push_back(plan.IndexTabChunks[i]);
    }
  }
  // Every word the append overwrites, planned before the first write: the
  // new record's place in each chain (its next link and the predecessor
  // that is to link to it), the heads and the header.
  TKelpTableHeader h = header_;
  std::vector<int32_t> preds(indexCount, -1), nexts(indexCount, -1);
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (n == 0) {
      h.Indexes[i].TabOffset = plan.IndexTabChunks[i];
    } else if (positions[i] == 0) {
      nexts[i] = h.Indexes[i].Head;
      h.Indexes[i].Head = n;
    } else {
      preds[i] = lists_[i + 1][positions[i] - 1].RecordNo;
      nexts[i] = ReadNext(int(i), chainChunks[i], preds[i]);
    }
  }
  if (newChunks && n == 0) h.FirstChunk = plan.RecordTabChunk;
  h.RecordCount = n + 1;
  h.LastAutoInc = lastAutoInc;
  {
    // A failed append is undone at once when it can be, else by the next
    // writer or opener.
    ScopeFailure stale([&] {
      MarkStale();
      try {
        io_.RecoverUnderLock();
      } catch (const EDatabaseError&) {
      }
    });
    // The journal holds the old bytes of every word written inside the file
    // as it was (what lies past its end needs none): a kill or a failed or
    // short write anywhere below leaves the table as it was before, once
    // the next writer or opener plays it back.
    // Each with the bytes the append writes there, so that a play-back can
    // tell the file it cut short from a later copy of the database.
    std::vector<TFileRegion> regions;
    std::vector<std::array<uint8_t, 4>> storedLinks(indexCount), newLinks(indexCount), newChunkWords(indexCount + 1);
    std::array<uint8_t, kRecordTabItemSize> newRecordItem{};
    std::vector<std::array<uint8_t, kIndexTabItemSize>> newIndexItems(indexCount);
    if (newChunks && n > 0) {
      PutLE32(newChunkWords[0].data(), uint32_t(plan.RecordTabChunk));
      regions.push_back({recordTabChunks_.back(), 4, nullptr, newChunkWords[0].data()});
      for (std::size_t i = 0; i < indexCount; ++i) {
        if (indexTabChunks_[i].empty()) continue;
        PutLE32(newChunkWords[i + 1].data(), uint32_t(plan.IndexTabChunks[i]));
        regions.push_back({indexTabChunks_[i].back(), 4, nullptr, newChunkWords[i + 1].data()});
      }
    }
    if (!newChunks) {
      PutLE32(newRecordItem.data(), uint32_t(recordOffset));
      regions.push_back({RecordTabItemPos(recordChunks, n), kRecordTabItemSize,
                         TabTailItem(0, recordChunks, n, kRecordTabItemSize), newRecordItem.data()});
      for (std::size_t i = 0; i < indexCount; ++i) {
        PutLE32(newIndexItems[i].data(), uint32_t(n));
        PutLE32(newIndexItems[i].data() + kIndexTabNextRel, uint32_t(nexts[i]));
        regions.push_back({IndexTabItemPos(chainChunks[i], n), kIndexTabItemSize,
                           TabTailItem(i + 1, chainChunks[i], n, kIndexTabItemSize), newIndexItems[i].data()});
      }
    }
    for (std::size_t i = 0; i < indexCount; ++i) {
      if (preds[i] < 0) continue;
      PutLE32(storedLinks[i].data(), uint32_t(nexts[i]));
      PutLE32(newLinks[i].data(), uint32_t(n));
      regions.push_back({IndexTabItemPos(chainChunks[i], preds[i]) + kIndexTabNextRel, 4, storedLinks[i].data(),
                         newLinks[i].data()});
    }
    const HeaderWords words = ChangedHeaderWords(headerRaw_, h);
    if (words.First < words.Last)
      regions.push_back({int64_t(HeaderOffset()) + int64_t(words.First), int64_t(words.Last - words.First),
                         headerRaw_.data() + words.First, words.Raw.data() + words.First});
    io_.BeginJournal(regions, flush, HeaderIdentity(), plan.FileEnd);

    if (newChunks) {
      std::vector<uint8_t> chunk(kRecordTabChunkSize, 0);
      PutLE32(chunk.data() + kChunkItemsRel, uint32_t(recordOffset));
      io_.WriteBuffer(chunk.data(), plan.RecordTabChunk, chunk.size());
      if (n > 0) {
        uint8_t word[4];
        PutLE32(word, uint32_t(plan.RecordTabChunk));
        io_.WriteBuffer(word, recordTabChunks_.back(), 4);
      }
    } else {
      uint8_t item[kRecordTabItemSize] = {};
      PutLE32(item, uint32_t(recordOffset));
      io_.WriteBuffer(item, RecordTabItemPos(recordChunks, n), sizeof item);
    }
    // The blob areas follow the record at the end of the file: record and
    // areas go in one write, their bytes in the order separate writes made.
    {
      std::string bytes(reinterpret_cast<const char*>(image.data()), image.size());
      for (std::size_t f = 0; f < fieldCount; ++f) {
        if (!IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
        bytes += coded[f];
        bytes.append(std::size_t(BlobAreaPadding(int32_t(coded[f].size()))), '\0');
      }
      io_.WriteBuffer(bytes.data(), recordOffset, bytes.size());
    }
    for (std::size_t f = 0; f < fieldCount; ++f)
      if (IsBlobFieldType(fieldDefs_[f].FieldType))
        VerifyBlobArea(io_, blobOffsets[f], coded[f], rec.blobs[f], ShouldEncrypt(int(f)), ShouldCompress(int(f)));

    for (std::size_t i = 0; i < indexCount; ++i) {
      if (!newChunks) continue;
      std::vector<uint8_t> chunk(kIndexTabChunkSize, 0);
      const int32_t chunkAt = plan.IndexTabChunks[i];
      io_.WriteBuffer(chunk.data(), chunkAt, chunk.size());
      if (n > 0 && !indexTabChunks_[i].empty()) {
        uint8_t word[4];
        PutLE32(word, uint32_t(chunkAt));
        io_.WriteBuffer(word, indexTabChunks_[i].back(), 4);
      }
    }
    // Each chain: the new record's item first, then the link to it.
    for (std::size_t i = 0; i < indexCount; ++i) {
      uint8_t item[kIndexTabItemSize];
      PutLE32(item, uint32_t(n));
      PutLE32(item + kIndexTabNextRel, uint32_t(nexts[i]));
      io_.WriteBuffer(item, IndexTabItemPos(chainChunks[i], n), sizeof item);
      RememberNext(int(i), n, nexts[i]);
      if (preds[i] >= 0) WriteNext(int(i), chainChunks[i], preds[i], n);
    }
    // Last: the heads, tab offsets and AutoInc, then the record count that
    // makes the new record part of the table.
    WriteHeaderCountLast(h);
    // On disk before the journal goes, when the caller wants it durable.
    if (flush) io_.Flush();
    io_.EndJournal();
  }

  header_ = std::move(h);
  tabTails_.Appended(loadCount_, n + 1);
  recordTabChunks_ = std::move(recordChunks);
  indexTabChunks_ = std::move(chainChunks);
  recordTab_.push_back({recordOffset, 0});
  const TKelpListItem item{recordOffset, n};
  lists_[0].Add(item);
  if (events) events->RecordAppended(-1, -1, item);
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (events) events->RecordAppended(int(i), positions[i], item);
    lists_[i + 1].Insert(positions[i], item);
    keys_[i].Put(n, keys[i]);
  }
  WriteDone();
  if (autoIncFieldNo_ >= 0 && std::size_t(autoIncFieldNo_) < std::size_t(buffers.Count())) {
    auto& b = buffers.Items(autoIncFieldNo_);
    if (b.Active && b.Buffer && b.FieldSize >= 4) PutLE32(static_cast<uint8_t*>(b.Buffer), uint32_t(autoValue));
  }
}

// ---- modify ----

// A record is read before it is changed (a dataset shows it, then posts):
// the read-ahead still holds its image, and under the lock its stamp tells
// whether that is the file's image now (no writer of any process since, the
// same load). Taken before the write moves the change count on. Answers the
// record's offset, or -1 with raw untouched.
int32_t TKelpTableIO::KeptImageUnderLock(int32_t physPos, std::vector<uint8_t>& raw) {
  EnsurePhysical();
  if (physPos < 0 || physPos >= lists_[0].Count()) return -1;
  const TKelpListItem item = lists_[0][physPos];
  const uint8_t* image = ReadAheadImage(item);
  if (!image) return -1;
  raw.assign(image, image + recordSize_);
  return item.RecordOffset;
}

void TKelpTableIO::ModifyRecord(TFieldBuffers& buffers, int32_t physPos, bool flush, TKelpTableEvents* events) {
  CheckLoaded();
  flush = flush || io_.DurableWrites();
  TKelpDBFileLock lock(io_);
  std::vector<uint8_t> raw;
  const int32_t keptAt = KeptImageUnderLock(physPos, raw);
  const int loads = loadCount_;
  const bool noRepairs = dangling_.empty();
  physPos = SyncAndLocate(physPos);
  const std::size_t indexCount = indexDefs_.size();
  const std::size_t fieldCount = fieldDefs_.size();
  const TKelpListItem item = lists_[0][physPos];
  const int32_t n = item.RecordNo;

  if (keptAt != item.RecordOffset || loads != loadCount_) ReadImage(item.RecordOffset, raw);
  // Which fields the buffers give; the others keep their stored values.
  std::vector<bool> given(fieldCount, false);
  for (int f = 0; f < std::min(buffers.Count(), int(fieldCount)); ++f) {
    const auto& b = buffers.Items(f);
    given[std::size_t(f)] = b.Active;
    // A blob stream that still holds this record's stored blob, untouched,
    // would be coded to the very bytes already in its area: it keeps them.
    const TOptimBlobStream* s = b.Active ? b.BlobStream() : nullptr;
    if (s && !s->Modified() && s->Reader() == &io_ &&
        s->DescriptorPos() == item.RecordOffset + fieldOffsets_[std::size_t(f)] &&
        s->Encrypt() == ShouldEncrypt(f) && s->Compress() == ShouldCompress(f))
      given[std::size_t(f)] = false;
  }
  // Every given value is coded into a copy of the stored image first: a slot
  // coded to its stored bytes holds its stored value (coding is the same
  // every time), so whether a field changed is told without decoding it.
  // AutoInc waits for the stored value (0 keeps it).
  std::vector<uint8_t> image = raw;
  std::vector<bool> sameBytes(fieldCount, true);
  {
    PlainRecord fresh;
    fresh.image.assign(std::size_t(recordSize_), 0);
    fresh.blobs.resize(fieldCount);
    for (std::size_t f = 0; f < fieldCount; ++f) {
      if (!given[f]) continue;
      if (IsBlobFieldType(fieldDefs_[f].FieldType) || int(f) == autoIncFieldNo_) {
        sameBytes[f] = false;
        continue;
      }
      const int32_t off = fieldOffsets_[f];
      PutBufferValue(fresh, int(f), buffers.Items(int(f)));
      EncodeSlot(int(f), fresh.image.data() + off, image.data() + off);
      sameBytes[f] = std::memcmp(image.data() + off, raw.data() + off, std::size_t(slotSizes_[f])) == 0;
    }
  }
  // An index whose fields all kept their bytes and whose keys are always
  // distinct keeps the record where it is: its key is neither coded nor
  // compared. Only what is compared or kept is decoded: the other indexes'
  // key fields (the unique check and the keys) and the stored AutoInc value.
  // A field that is neither keeps its stored bytes or is coded afresh from its
  // buffer; stored blobs are read only when an index needs them.
  std::vector<bool> keyed(indexCount, true);
  std::vector<bool> keyField(fieldCount, false);
  for (std::size_t i = 0; i < indexCount; ++i) {
    bool kept = keysDistinct_[i];
    for (int32_t f : indexDefs_[i].FieldNos) kept = kept && sameBytes[std::size_t(f)];
    keyed[i] = !kept;
    if (keyed[i])
      for (int32_t f : indexDefs_[i].FieldNos) keyField[std::size_t(f)] = true;
  }
  std::vector<bool> decodeWanted(fieldCount, false);
  for (std::size_t f = 0; f < fieldCount; ++f)
    decodeWanted[f] = IsBlobFieldType(fieldDefs_[f].FieldType) ? keyField[f] && !given[f]
                                                                : keyField[f] || int(f) == autoIncFieldNo_;
  PlainRecord rec = PlainFromImage(item, raw, decodeWanted);
  for (std::size_t f = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      std::memcpy(rec.image.data() + fieldOffsets_[f], raw.data() + fieldOffsets_[f], kBlobDescriptorSize);

  const PlainRecord stored = rec;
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
        autoFromStore = true;
        PutLE32(rec.image.data() + fieldOffsets_[f], uint32_t(stored));
      } else if (autoValue > lastAutoInc) {
        lastAutoInc = autoValue;
      }
      continue;
    }
    PutBufferValue(rec, int(f), b);
  }

  // A key whose fields kept their stored bytes is the stored key: cached, or
  // coded from the stored values just decoded (every key field is among
  // them), so it needs no search when it still lies between its neighbours.
  std::vector<std::string> keys(indexCount);
  std::vector<bool> unchanged(indexCount, false);
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (!keyed[i]) {
      unchanged[i] = true;
      continue;
    }
    bool same = true;
    for (int32_t f : indexDefs_[i].FieldNos) {
      if (!same) break;
      if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) {
        same = !given[std::size_t(f)];
      } else {
        const int32_t off = fieldOffsets_[std::size_t(f)];
        same = std::memcmp(rec.image.data() + off, stored.image.data() + off,
                           std::size_t(slotSizes_[std::size_t(f)])) == 0;
      }
    }
    keys[i] = same && keys_[i].Has(n) ? std::string(keys_[i].Get(n)) : CodedKey(int(i), rec, 0);
    unchanged[i] = same;
  }
  // An unchanged key strictly between its neighbours' keys equals no other
  // key, so every search for it, with or without the record, ends where the
  // record is: it stays, and it cannot clash in a unique index. In an index
  // whose keys are always distinct that holds without reading them.
  // In a run of equal keys the search meets one among the keys in memory
  // before it needs the neighbours: its answer then stands, and the
  // neighbours are not read.
  std::vector<int32_t> from(indexCount), found(indexCount, -1);
  std::vector<bool> settled(indexCount, false);
  TKelpIndexList::PositionsOf(lists_.data() + 1, indexCount, n, from.data());
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (from[i] < 0) InvalidFile(io_);
    if (!unchanged[i]) continue;
    if (keysDistinct_[i]) {
      settled[i] = true;
      continue;
    }
    found[i] = InsertPosFromCache(int(i), keys[i], from[i]);
    if (found[i] < 0) settled[i] = KeyBetweenNeighbours(int(i), keys[i], from[i]);
  }
  CheckUnique(keys, rec, n, &settled);

  // The blobs and AutoInc still to code (the other given values are).
  std::vector<std::string> coded(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!given[f]) continue;
    if (IsBlobFieldType(fieldDefs_[f].FieldType))
      coded[f] = EncodeBytes(io_, rec.blobs[f], ShouldEncrypt(int(f)), ShouldCompress(int(f)));
    else if (int(f) == autoIncFieldNo_ && !autoFromStore)
      EncodeSlot(int(f), rec.image.data() + fieldOffsets_[f], image.data() + fieldOffsets_[f]);
  }
  // Blob placement, in field order, with the end of the file moving along.
  TBlobPlacer placer(io_.FileSize());
  std::vector<TBlobDescriptor> placed(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (!given[f] || !IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    placed[f] = placer.Place(DecodeBlobDescriptor(raw.data() + fieldOffsets_[f]), int32_t(coded[f].size()));
    EncodeBlobDescriptor(image.data() + fieldOffsets_[f], placed[f]);
  }
  if (placer.Growth() > 0) io_.CheckRoomFor(placer.Growth());

  // Where the record goes in each index.
  std::vector<int32_t> to(indexCount), before(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) {
    const int32_t p = from[i];
    const int32_t j = settled[i] ? p : found[i] >= 0 ? found[i] : InsertPosFor(int(i), keys[i], p);
    to[i] = j;
    before[i] = p < j ? j + 1 : j;
  }

  TKelpTableHeader h = header_;
  std::vector<TLinkWrite> links;
  {
    // A failed modify is undone at once when it can be, else by the next
    // writer or opener.
    ScopeFailure stale([&] {
      MarkStale();
      try {
        io_.RecoverUnderLock();
      } catch (const EDatabaseError&) {
      }
    });
    // The relinks are planned in memory first, so the journal knows every
    // word the modify is going to overwrite.
    // Each link word's stored bytes are kept for the journal: the links in
    // memory are the file's, as loaded and written under the lock.
    auto setNext = [&](int i, int32_t recordNo, int32_t next) {
      TLinkWrite w{i, recordNo, next, {}};
      PutLE32(w.Stored, uint32_t(ReadNext(i, indexTabChunks_[std::size_t(i)], recordNo)));
      for (const TLinkWrite& earlier : links)
        if (earlier.IndexNo == i && earlier.RecordNo == recordNo) std::memcpy(w.Stored, earlier.Stored, 4);
      links.push_back(w);
      RememberNext(i, recordNo, next);
    };
    for (std::size_t i = 0; i < indexCount; ++i) {
      const int32_t p = from[i], t = before[i];
      if (t == p) continue;
      const auto& list = lists_[i + 1];
      const auto& chunks = indexTabChunks_[i];
      const int32_t movedNext = ReadNext(int(i), chunks, n);
      if (p > 0) {
        setNext(int(i), list[p - 1].RecordNo, movedNext);
      } else {
        h.Indexes[i].Head = movedNext;
      }
      if (t > 0) {
        const int32_t q = list[t - 1].RecordNo;
        setNext(int(i), n, ReadNext(int(i), chunks, q));
        setNext(int(i), q, n);
      } else {
        setNext(int(i), n, h.Indexes[i].Head);
        h.Indexes[i].Head = n;
      }
    }
    h.LastAutoInc = lastAutoInc;

    // The record's bytes were read and the header's compared with the file
    // under this lock; only old blob areas are read again.
    // With the bytes the modify writes there (blob areas aside, which a
    // verified write may write again), so that a play-back can tell the
    // file it cut short from a later copy of the database.
    std::vector<TFileRegion> regions;
    for (std::size_t f = 0; f < fieldCount; ++f)
      if (given[f] && IsBlobFieldType(fieldDefs_[f].FieldType))
        regions.push_back({placed[f].Offset, int64_t(coded[f].size()) + BlobAreaPadding(int32_t(coded[f].size()))});
    regions.push_back({item.RecordOffset, recordSize_, raw.data(), image.data()});
    // A word set twice is written once, with the value memory holds now.
    std::vector<std::array<uint8_t, 4>> newLinks(links.size());
    for (std::size_t k = 0; k < links.size(); ++k) {
      const TLinkWrite& w = links[k];
      PutLE32(newLinks[k].data(), uint32_t(nextLinks_[std::size_t(w.IndexNo)][std::size_t(w.RecordNo)]));
      regions.push_back({IndexTabItemPos(indexTabChunks_[std::size_t(w.IndexNo)], w.RecordNo) + kIndexTabNextRel, 4,
                         w.Stored, newLinks[k].data()});
    }
    // Of the header, only the words WriteHeader(h) is going to write.
    const HeaderWords words = ChangedHeaderWords(headerRaw_, h);
    if (words.First < words.Last)
      regions.push_back({int64_t(HeaderOffset()) + int64_t(words.First), int64_t(words.Last - words.First),
                         headerRaw_.data() + words.First, words.Raw.data() + words.First});
    io_.BeginJournal(regions, flush, HeaderIdentity(), placer.FileEnd());

    for (std::size_t f = 0; f < fieldCount; ++f)
      if (given[f] && IsBlobFieldType(fieldDefs_[f].FieldType))
        WriteBlobVerified(int(f), placed[f].Offset, coded[f], rec.blobs[f]);
    io_.WriteBuffer(image.data(), item.RecordOffset, image.size());
    WriteLinkWords(links);
    WriteHeader(h);
    // On disk before the journal goes, when the caller wants it durable.
    if (flush) io_.Flush();
    io_.EndJournal();
  }

  header_ = std::move(h);
  WriteDone();
  // The records read ahead were the file's bytes before this write (same
  // load, nobody wrote since): with what it wrote patched in they are the
  // file's bytes now, so the next record shown needs no read. Blob areas
  // (a verified write may rewrite them) drop them.
  bool keepAhead = keptAt >= 0 && keptAt == item.RecordOffset && loads == loadCount_ && noRepairs;
  for (std::size_t f = 0; f < fieldCount && keepAhead; ++f)
    keepAhead = !(given[f] && IsBlobFieldType(fieldDefs_[f].FieldType));
  if (keepAhead) {
    readAhead_.Overwrite(item.RecordOffset, image.data(), recordSize_, recordSize_);
    for (const TLinkWrite& w : links) {
      uint8_t word[4];
      PutLE32(word, uint32_t(nextLinks_[std::size_t(w.IndexNo)][std::size_t(w.RecordNo)]));
      readAhead_.Overwrite(IndexTabItemPos(indexTabChunks_[std::size_t(w.IndexNo)], w.RecordNo) + kIndexTabNextRel,
                           word, 4, recordSize_);
    }
    readAhead_.Overwrite(HeaderOffset(), headerRaw_.data(), int64_t(headerRaw_.size()), recordSize_);
    bool known = false;
    readAhead_.Stamp = CurrentReadStamp(known);
    if (!known) readAhead_.Clear();
  } else {
    readAhead_.Clear();
  }
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (before[i] != from[i]) {
      if (events) events->RecordMoved(int(i), from[i], before[i]);
      lists_[i + 1].Move(from[i], to[i]);
    }
    // A kept key is cached already, or was never needed.
    if (keyed[i] && !(unchanged[i] && keys_[i].Has(n))) keys_[i].Put(n, keys[i]);
  }
  if (autoFromStore) {
    auto& b = buffers.Items(autoIncFieldNo_);
    if (b.Buffer && b.FieldSize >= 4) PutLE32(static_cast<uint8_t*>(b.Buffer), uint32_t(autoValue));
  }
}

// ---- delete and empty ----

void TKelpTableIO::DeleteRecord(int32_t physPos, bool flush) {
  CheckLoaded();
  flush = flush || io_.DurableWrites();
  TKelpDBFileLock lock(io_);
  physPos = SyncAndLocate(physPos, false);
  const TKelpListItem item = lists_[0][physPos];
  {
    ScopeFailure stale([&] { MarkStale(); });
    if (flush) io_.FlushJournalFile();
    io_.MarkRecordDeleted(RecordTabItemPos(recordTabChunks_, item.RecordNo), flush);
  }
  WriteDone();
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
  TKelpDBFileLock lock(io_);
  SyncWithFile();
  TKelpTableHeader h = header_;
  h.FirstChunk = 0;
  h.RecordCount = 0;
  h.LastAutoInc = 0;
  for (auto& x : h.Indexes) x.TabOffset = 0, x.Head = 0;
  {
    ScopeFailure stale([&] {
      MarkStale();
      try {
        io_.RecoverUnderLock();
      } catch (const EDatabaseError&) {
      }
    });
    // The header's words go in one write, which a kill can still cut short:
    // the journal keeps the table whole until the write is complete.
    TFileRegion header = HeaderIdentity();
    const HeaderWords words = ChangedHeaderWords(headerRaw_, h);
    header.After = words.Raw.data();
    io_.BeginJournal({header}, true, HeaderIdentity());
    WriteHeader(h);
    io_.Flush();
    io_.EndJournal();
  }
  header_ = std::move(h);
  WriteDone();
  recordTab_.clear();
  recordTabChunks_.clear();
  for (auto& c : indexTabChunks_) c.clear();
  for (auto& l : nextLinks_) l.clear();
  linkChunksLoad_ = -1;
  for (auto& l : lists_) l.Clear();
  for (auto& k : keys_) k.Clear();
}

}  // namespace quillo
