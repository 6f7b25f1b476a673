#include "dbengine/table/KelpBulkAppend.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "dbengine/file/KelpDBLock.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/table/KelpKeySpill.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/internal/KelpTableIOShared.h"
#include "platform/files/ByteCoding.h"
#include "platform/data/FieldType.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

using namespace kelpdb;
using namespace kelptableio;

TKelpBulkAppender::TKelpBulkAppender(TKelpTableIO& table, TKelpKeySpill* spill) : table_(table), spill_(spill) {
  table_.CheckLoaded();
  header_ = table_.header_;
  if (header_.RecordCount != 0) DatabaseError("Cannot append in bulk to a table that holds records");
  indexChunks_.resize(table_.indexDefs_.size());
  for (std::size_t i = 0; i < table_.indexDefs_.size(); ++i) {
    const TKDIndexOptions options = table_.indexDefs_[i].Options;
    const bool refusesEqual = (options & (tiPrimary | tiUnique)) != 0;
    chains_.emplace_back(table_.keyLayouts_[i], (options & tiDescending) != 0, refusesEqual);
    // A unique index looks for an equal key at every append: its keys stay.
    spilled_.push_back(spill_ != nullptr && !refusesEqual);
  }
  if (spill_) spill_->Start(chains_.size());
}

struct TKelpBulkAppender::Record {
  TKelpTableIO::PlainRecord plain;
  std::vector<uint8_t> image;  // the stored record as it will be written
  std::vector<bool> coded;     // per field: its slot in image is final
  std::vector<std::string> keys;        // per index, once keyed
  bool keyed = false;
  std::vector<std::string> codedBlobs;  // per field, once blobsCoded
  bool blobsCoded = false;
  std::vector<bool> blobCopied;  // per field: codedBlobs holds its stored bytes as read
};

namespace {
// The stored (processed) bytes of the blob whose descriptor lies at pos,
// checked as ReadBlobData checks them, not decoded.
void ReadStoredBlob(TKelpDBFileIO& io, int64_t pos, std::string& out) {
  const int64_t fileSize = io.FileSize();
  uint8_t slot[kBlobDescriptorSize];
  if (pos < kPrologueSize || pos + kBlobDescriptorSize > fileSize) InvalidFile(io);
  io.ReadBuffer(slot, pos, sizeof slot);
  const TBlobDescriptor d = DecodeBlobDescriptor(slot);
  if (d.StoredSize < 0 || d.StoredSize > d.AllocSize) InvalidFile(io);
  if (d.StoredSize > 0 && (d.Offset < kPrologueSize || int64_t(d.Offset) + d.StoredSize > fileSize)) InvalidFile(io);
  out.resize(std::size_t(d.StoredSize));
  if (d.StoredSize > 0) io.ReadBuffer(out.data(), d.Offset, out.size());
}
}  // namespace

std::vector<bool> TKelpBulkAppender::SameCoding(TKelpTableIO& source) const {
  const TKelpOptions& from = source.io_.Options();
  const TKelpOptions& to = table_.io_.Options();
  const bool sameCipher = from.EncryptMode == to.EncryptMode && SameText(from.EncryptAlgoName, to.EncryptAlgoName);
  std::vector<bool> same(table_.fieldDefs_.size(), false);
  for (std::size_t f = 0; f < same.size() && f < source.fieldDefs_.size(); ++f) {
    const bool encrypt = table_.ShouldEncrypt(int(f));
    same[f] = source.slotSizes_[f] == table_.slotSizes_[f] && source.ShouldEncrypt(int(f)) == encrypt &&
              (!encrypt || sameCipher);
    // A blob's stored bytes are also compressed, or not, as the field says.
    if (IsBlobFieldType(table_.fieldDefs_[f].FieldType))
      same[f] = same[f] && source.ShouldCompress(int(f)) == table_.ShouldCompress(int(f));
  }
  return same;
}

void TKelpBulkAppender::PrepareCopy(TKelpTableIO& source) {
  TKelpTableIO& t = table_;
  const std::size_t fieldCount = t.fieldDefs_.size();
  if (copiedFrom_ == &source) return;
  copiedFrom_ = &source;
  sameCoding_ = SameCoding(source);
  plainNeeded_.assign(fieldCount, false);
  for (const TKelpIndexDef& index : t.indexDefs_)
    for (int32_t f : index.FieldNos) plainNeeded_[std::size_t(f)] = true;
  memoKeys_.assign(t.indexDefs_.size(), false);
  for (std::size_t i = 0; i < t.indexDefs_.size(); ++i) {
    bool text = false, blob = false;
    for (int32_t f : t.indexDefs_[i].FieldNos) {
      text = text || t.IsTextField(f);
      blob = blob || IsBlobFieldType(t.fieldDefs_[std::size_t(f)].FieldType);
    }
    memoKeys_[i] = text && !blob;
  }
  for (std::size_t f = 0; f < fieldCount; ++f) {
    // A key's text is cut at its NUL and at a character boundary, as the
    // append cuts it, so that its key and its stored bytes agree. A text in
    // no key is copied as stored, like a blob, and spared the decryption: it
    // reads back as it read before (a reader stops at its NUL), though bytes
    // after its NUL that an append would have cleared stay as they were.
    if (int(f) == t.autoIncFieldNo_ || !sameCoding_[f]) plainNeeded_[f] = true;
  }
}

void TKelpBulkAppender::AppendCopy(TKelpTableIO& source, const TKelpListItem& item) {
  PrepareCopy(source);
  Record record = ReadCopy(source, item);
  Store(record);
}

void TKelpBulkAppender::AppendCopies(const std::vector<TKelpTableIO*>& sources,
                                     const std::vector<TKelpDBFileIO*>& coders, const TKelpIndexList& list,
                                     const std::function<void(int32_t)>& before) {
  PrepareCopy(*sources.front());
  // Records travel in batches, so that the threads meet once per batch.
  struct Batch {
    std::vector<Record> records;
    std::exception_ptr failure;  // at the item after the records
  };
  // One lane per reader: reader w takes batches w, w + n, w + 2n, ... in
  // turn, so this thread finds batch b at the front of lane b mod n. Each
  // side waits for the other only when the lane is full or empty.
  struct Lane {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Batch> ready;
    std::vector<Batch> spent;  // stored; freed by the reader that made them
    bool stop = false;
    bool readerWaits = false;
    bool writerWaits = false;
  };
  constexpr int32_t kBatch = 16;
  constexpr std::size_t kAhead = 2;  // batches per lane
  const auto laneCount = int32_t(sources.size());
  const int32_t count = list.Count();
  // Where each record lies is all the readers need of the list.
  std::vector<int32_t> offsets(std::size_t(count > 0 ? count : 0));
  for (int32_t k = 0; k < count; ++k) offsets[std::size_t(k)] = list[k].RecordOffset;
  std::vector<Lane> lanes(sources.size());
  auto read = [&](int32_t w) {
    Lane& lane = lanes[std::size_t(w)];
    TKelpTableIO& source = *sources[std::size_t(w)];
    TKelpDBFileIO& coder = coders.empty() ? table_.io_ : *coders[std::size_t(w)];
    std::vector<TKelpBytesMemo> memos(table_.indexDefs_.size());
    std::vector<TKelpBytesMemo> slotMemos(table_.fieldDefs_.size());
    // Records this lane made and the writer has stored: read into again, so
    // their buffers and keys are not allocated and freed for every record.
    std::vector<Record> stored;
    for (int32_t first = w * kBatch; first < count; first += laneCount * kBatch) {
      Batch batch;
      for (int32_t k = first; k < count && k < first + kBatch; ++k) {
        try {
          Record record;
          if (!stored.empty()) {
            record = std::move(stored.back());
            stored.pop_back();
          }
          ReadCopyInto(record, source, {.RecordOffset = offsets[std::size_t(k)]}, &slotMemos);
          PrepareStore(record, coder, memos);
          batch.records.push_back(std::move(record));
        } catch (...) {
          batch.failure = std::current_exception();
          break;
        }
      }
      std::vector<Batch> spent;
      {
        std::unique_lock<std::mutex> hold(lane.lock);
        lane.readerWaits = true;
        lane.changed.wait(hold, [&] { return lane.stop || lane.ready.size() < kAhead; });
        lane.readerWaits = false;
        if (lane.stop) return;
        const bool failed = batch.failure != nullptr;
        lane.ready.push_back(std::move(batch));
        if (lane.writerWaits) lane.changed.notify_all();
        if (failed) return;
        spent.swap(lane.spent);
      }
      for (Batch& done : spent)
        for (Record& record : done.records) stored.push_back(std::move(record));
    }
  };
  std::vector<std::thread> readers;
  ScopeExit join([&] {
    for (Lane& lane : lanes) {
      std::lock_guard<std::mutex> hold(lane.lock);
      lane.stop = true;
      lane.changed.notify_all();
    }
    for (std::thread& reader : readers) reader.join();
  });
  for (int32_t w = 0; w < laneCount; ++w) readers.emplace_back(read, w);
  for (int32_t first = 0; first < count; first += kBatch) {
    Lane& lane = lanes[std::size_t(first / kBatch % laneCount)];
    Batch batch;
    {
      std::unique_lock<std::mutex> hold(lane.lock);
      lane.writerWaits = true;
      lane.changed.wait(hold, [&] { return !lane.ready.empty(); });
      lane.writerWaits = false;
      batch = std::move(lane.ready.front());
      lane.ready.pop_front();
      if (lane.readerWaits) lane.changed.notify_all();
    }
    int32_t k = first;
    for (Record& record : batch.records) {
      before(k++);
      Store(record);
    }
    if (batch.failure) {
      before(k);
      std::rethrow_exception(batch.failure);
    }
    // The records were allocated by the lane's reader: it frees them too,
    // which spares this thread the slower frees across threads.
    std::lock_guard<std::mutex> hold(lane.lock);
    lane.spent.push_back(std::move(batch));
  }
}

void TKelpBulkAppender::LetRecordTabGo(TKelpTableIO& source) {
  source.DropShownTail();
  TRecordTabItems().swap(source.recordTab_);
  TIntegerAry().swap(source.recordTabChunks_);
  source.loaded_ = false;
}

TKelpBulkAppender::Record TKelpBulkAppender::ReadCopy(TKelpTableIO& source, const TKelpListItem& item,
                                                      std::vector<TKelpBytesMemo>* slotMemos) {
  Record record;
  ReadCopyInto(record, source, item, slotMemos);
  return record;
}

void TKelpBulkAppender::ReadCopyInto(Record& record, TKelpTableIO& source, const TKelpListItem& item,
                                     std::vector<TKelpBytesMemo>* slotMemos) {
  TKelpTableIO& t = table_;
  const std::size_t fieldCount = t.fieldDefs_.size();
  record.plain.image.assign(std::size_t(t.recordSize_), 0);
  record.plain.blobs.resize(fieldCount);
  for (std::string& blob : record.plain.blobs) blob.clear();
  record.image.assign(std::size_t(t.recordSize_), 0);
  record.coded.assign(fieldCount, false);
  record.blobCopied.assign(fieldCount, false);
  record.codedBlobs.resize(fieldCount);
  record.keyed = false;
  record.blobsCoded = false;
  // Per thread, kept from record to record.
  thread_local std::vector<uint8_t> raw, decoded;
  thread_local std::vector<TEncrypt::TSlot> slots;
  thread_local std::vector<std::size_t> waiting;  // fields whose slots go through the cipher together
  thread_local std::string kept;
  // The slot as the append keeps it, after a mark: '1' when the stored
  // bytes may be copied.
  auto keep = [&](std::size_t f, const std::string& value) {
    const int32_t off = t.fieldOffsets_[f];
    std::memcpy(record.plain.image.data() + off, value.data() + 1, std::size_t(t.slotSizes_[f]));
    if (value[0] == '1') {
      std::memcpy(record.image.data() + off, raw.data() + source.fieldOffsets_[f], std::size_t(t.slotSizes_[f]));
      record.coded[f] = true;
    }
  };
  auto storedSlot = [&](std::size_t f) {
    return std::string_view(reinterpret_cast<const char*>(raw.data()) + source.fieldOffsets_[f],
                            std::size_t(source.slotSizes_[f]));
  };
  {
    TKelpDBFileLock lock(source.io_);
    source.ReadImage(item.RecordOffset, raw);
    decoded.resize(raw.size());
    slots.clear();
    waiting.clear();
    for (std::size_t f = 0; f < fieldCount; ++f) {
      const int32_t off = t.fieldOffsets_[f];
      const auto size = std::size_t(t.slotSizes_[f]);
      if (IsBlobFieldType(t.fieldDefs_[f].FieldType)) {
        // Coded with this table's settings (cipher, compression) and in no
        // key: its stored bytes are copied as they are, not decoded and
        // coded again; they read back as the same value (a blob another
        // writer compressed may differ in its bytes from this one's).
        if (!plainNeeded_[f]) {
          ReadStoredBlob(source.io_, int64_t(item.RecordOffset) + source.fieldOffsets_[f], record.codedBlobs[f]);
          record.blobCopied[f] = true;
          continue;
        }
        record.plain.blobs[f] = ReadBlobBytes(source.io_, int64_t(item.RecordOffset) + source.fieldOffsets_[f],
                                              source.ShouldEncrypt(int(f)), source.ShouldCompress(int(f)));
        continue;
      }
      const uint8_t* stored = raw.data() + source.fieldOffsets_[f];
      if (!plainNeeded_[f]) {
        std::memcpy(record.image.data() + off, stored, size);
        record.coded[f] = true;
        continue;
      }
      // Each slot is coded on its own, so equal stored bytes decode alike.
      if (slotMemos && t.IsTextField(int(f)))
        if (const std::string* known = (*slotMemos)[f].Find(storedSlot(f))) {
          keep(f, *known);
          continue;
        }
      uint8_t* plain = decoded.data() + source.fieldOffsets_[f];
      const int sourceSize = source.slotSizes_[std::size_t(f)];
      if (source.ShouldEncrypt(int(f)))
        slots.push_back({stored, plain, sourceSize, false});
      else
        std::memcpy(plain, stored, std::size_t(sourceSize));
      waiting.push_back(f);
    }
    // A record's slots decrypted side by side, not one after the other.
    if (!slots.empty()) source.io_.DecodeSlots(slots.data(), int(slots.size()));
    for (std::size_t f : waiting) {
      const int32_t off = t.fieldOffsets_[f];
      const auto size = std::size_t(t.slotSizes_[f]);
      uint8_t* plain = decoded.data() + source.fieldOffsets_[f];
      TFieldBufferItem value;
      value.Buffer = plain;
      value.FieldType = t.fieldDefs_[f].FieldType;
      value.FieldSize = source.slotSizes_[f];
      t.PutBufferValue(record.plain, int(f), value);
      value.Buffer = nullptr;
      // Coding is one to one: a value kept as decoded codes to the stored bytes.
      const bool same = sameCoding_[f] && std::memcmp(record.plain.image.data() + off, plain, size) == 0;
      kept.assign(1, same ? '1' : '0');
      kept.append(reinterpret_cast<const char*>(record.plain.image.data()) + off, size);
      if (slotMemos && t.IsTextField(int(f))) (*slotMemos)[f].Remember(storedSlot(f), kept);
      keep(f, kept);
    }
  }
}

std::vector<std::string> TKelpBulkAppender::KeysOf(const Record& record) const {
  std::vector<std::string> keys(table_.indexDefs_.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = table_.CodedKey(int(i), record.plain, 0);
  return keys;
}

// Through coder, this table's database object or one coded like it; coding
// is serialised per database object, so this may run beside the writes of
// Store. The decoded blobs stay: a unique clash's message shows them.
void TKelpBulkAppender::CodeBlobs(Record& record, TKelpDBFileIO& coder) {
  TKelpTableIO& t = table_;
  record.codedBlobs.resize(t.fieldDefs_.size());
  record.blobCopied.resize(t.fieldDefs_.size(), false);
  for (std::size_t f = 0; f < t.fieldDefs_.size(); ++f) {
    if (!IsBlobFieldType(t.fieldDefs_[f].FieldType) || record.blobCopied[f]) continue;
    record.codedBlobs[f] = EncodeBytes(coder, record.plain.blobs[f], t.ShouldEncrypt(int(f)), t.ShouldCompress(int(f)));
  }
  record.blobsCoded = true;
}

// A key depends on nothing but its fields' decoded slots, which have fixed
// sizes: the same slot bytes give the same key.
void TKelpBulkAppender::KeysInto(Record& record, std::vector<TKelpBytesMemo>& memos) const {
  const TKelpTableIO& t = table_;
  record.keys.resize(t.indexDefs_.size());
  thread_local std::string raw;
  for (std::size_t i = 0; i < record.keys.size(); ++i) {
    // The index's coded key (CodedKey), made in the buffer it goes to.
    auto make = [&](std::string& out) {
      const TKelpIndexDef& def = t.indexDefs_[i];
      const bool ci = (def.Options & tiCaseInsensitive) != 0;
      out.clear();
      for (int32_t f : def.FieldNos)
        AppendKeyPart(out, t.fieldDefs_[std::size_t(f)].FieldType, t.PlainValue(record.plain, f), ci);
    };
    if (!memoKeys_[i] || !memos[i].On()) {
      make(record.keys[i]);
      continue;
    }
    // A text up to its NUL (the plain slot holds zeros after it), any other
    // value whole: the bytes the key is made of, each field's delimited.
    raw.clear();
    for (int32_t f : t.indexDefs_[i].FieldNos) {
      const auto* slot = reinterpret_cast<const char*>(record.plain.image.data()) + t.fieldOffsets_[std::size_t(f)];
      const auto size = std::size_t(t.slotSizes_[std::size_t(f)]);
      raw.append(slot, t.IsTextField(f) ? std::min(size, strnlen(slot, size) + 1) : size);
    }
    memos[i].Get(raw, record.keys[i], make);
  }
}

void TKelpBulkAppender::PrepareStore(Record& record, TKelpDBFileIO& coder, std::vector<TKelpBytesMemo>& memos) {
  const TKelpTableIO& t = table_;
  // A record still to be numbered is keyed once it has its number.
  if (t.autoIncFieldNo_ < 0 || GetLE32(record.plain.image.data() + t.fieldOffsets_[std::size_t(t.autoIncFieldNo_)]) != 0) {
    KeysInto(record, memos);
    record.keyed = true;
  }
  CodeBlobs(record, coder);
}

void TKelpBulkAppender::Store(Record& record) {
  TKelpTableIO& t = table_;
  TKelpDBFileIO& io = t.io_;
  const std::size_t indexCount = t.indexDefs_.size();
  const std::size_t fieldCount = t.fieldDefs_.size();
  TKelpTableIO::PlainRecord& rec = record.plain;
  std::vector<uint8_t>& image = record.image;
  if (t.autoIncFieldNo_ >= 0) {
    uint8_t* slot = rec.image.data() + t.fieldOffsets_[std::size_t(t.autoIncFieldNo_)];
    auto value = int32_t(GetLE32(slot));
    if (value == 0) {
      value = header_.LastAutoInc + 1;
      record.coded[std::size_t(t.autoIncFieldNo_)] = false;
      record.keyed = false;  // keys hold the number
    }
    if (value > header_.LastAutoInc) header_.LastAutoInc = value;
    PutLE32(slot, uint32_t(value));
  }
  if (!record.keyed) {
    record.keys = KeysOf(record);
    record.keyed = true;
  }
  const std::vector<std::string>& keys = record.keys;
  for (std::size_t i = 0; i < indexCount; ++i)
    if ((t.indexDefs_[i].Options & (tiPrimary | tiUnique)) && chains_[i].MeetsEqual(keys[i]))
      DatabaseError("Invalid unique field value '" + t.UniqueText(int(i), rec) + "'");

  if (!record.blobsCoded) CodeBlobs(record, t.io_);
  const std::vector<std::string>& coded = record.codedBlobs;
  std::vector<int32_t> blobSizes;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (IsBlobFieldType(t.fieldDefs_[f].FieldType)) {
      blobSizes.push_back(int32_t(coded[f].size()));
    } else if (!record.coded[f]) {
      t.EncodeSlot(int(f), rec.image.data() + t.fieldOffsets_[f], image.data() + t.fieldOffsets_[f]);
    }
  }
  const int32_t n = count_;
  const int64_t fileSize = io.FileSize();
  const TAppendPlacement plan = PlanAppend(fileSize, n, t.recordSize_, blobSizes, int(indexCount));
  io.CheckRoomFor(plan.FileEnd - fileSize);
  for (std::size_t f = 0, b = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(t.fieldDefs_[f].FieldType))
      EncodeBlobDescriptor(image.data() + t.fieldOffsets_[f], plan.Blobs[b++]);

  // The same pieces in the same places as an append; the chunks' links and
  // items get their final values as the chunks fill and at Finish.
  if (plan.NewChunks) {
    if (n == 0) {
      header_.FirstChunk = plan.RecordTabChunk;
    } else {
      PutLE32(recordChunk_.data(), uint32_t(plan.RecordTabChunk));
      WriteRecordChunk();
    }
    recordChunk_.assign(kRecordTabChunkSize, 0);
    recordChunkAt_ = plan.RecordTabChunk;
    WriteRecordChunk();
  }
  PutLE32(recordChunk_.data() + kChunkItemsRel + (n % kChunkItems) * kRecordTabItemSize, uint32_t(plan.RecordOffset));
  io.WriteBuffer(image.data(), plan.RecordOffset, image.size());
  for (std::size_t f = 0, b = 0; f < fieldCount; ++f)
    if (IsBlobFieldType(t.fieldDefs_[f].FieldType)) WriteBlobArea(io, plan.Blobs[b++].Offset, coded[f]);
  if (plan.NewChunks) {
    const std::vector<uint8_t> empty(kIndexTabChunkSize, 0);
    for (std::size_t i = 0; i < indexCount; ++i) {
      io.WriteBuffer(empty.data(), plan.IndexTabChunks[i], empty.size());
      if (n == 0) header_.Indexes[i].TabOffset = plan.IndexTabChunks[i];
      indexChunks_[i].push_back(plan.IndexTabChunks[i]);
    }
  }
  for (std::size_t i = 0; i < indexCount; ++i) spilled_[i] ? spill_->Add(i, keys[i]) : chains_[i].Add(keys[i]);
  count_ = n + 1;
}

void TKelpBulkAppender::WriteRecordChunk() {
  table_.io_.WriteBuffer(recordChunk_.data(), recordChunkAt_, recordChunk_.size());
}

// Each chunk in one write: the link to the next chunk, then every record's
// item with the record that follows it in key order (-1 after the last).
void TKelpBulkAppender::WriteIndexChunks(std::size_t indexNo, const std::vector<int32_t>& order) {
  std::vector<int32_t> next(std::size_t(count_), -1);
  for (std::size_t k = 1; k < order.size(); ++k) next[std::size_t(order[k - 1])] = order[k];
  const TIntegerAry& chunks = indexChunks_[indexNo];
  std::vector<uint8_t> chunk(kIndexTabChunkSize);
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    std::fill(chunk.begin(), chunk.end(), 0);
    PutLE32(chunk.data(), uint32_t(c + 1 < chunks.size() ? chunks[c + 1] : 0));
    const int32_t first = int32_t(c) * kChunkItems;
    for (int32_t r = first; r < count_ && r < first + kChunkItems; ++r) {
      uint8_t* item = chunk.data() + kChunkItemsRel + (r - first) * kIndexTabItemSize;
      PutLE32(item, uint32_t(r));
      PutLE32(item + kIndexTabNextRel, uint32_t(next[std::size_t(r)]));
    }
    table_.io_.WriteBuffer(chunk.data(), chunks[c], chunk.size());
  }
  if (!order.empty()) header_.Indexes[indexNo].Head = order.front();
}

// The chains are independent of one another: a few threads work them out
// and write them, one index at a time each, so that only a few indexes'
// keys and orders are in memory at once.
void TKelpBulkAppender::Finish() {
  if (count_ > 0) WriteRecordChunk();
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex lock;  // the file, the header and failure
  // One index's chain worked out and written; what it held is freed on return.
  auto order = [&](std::size_t i) {
    if (spilled_[i]) {
      chains_[i].Reserve(spill_->Count(i), spill_->KeyBytes(i));
      spill_->ForEach(i, [&](std::string_view key) { chains_[i].Add(key); });
    }
    const std::vector<int32_t> chain = chains_[i].Finish();
    if (int32_t(chain.size()) != count_) DatabaseError("Cannot order the index '" + table_.indexDefs_[i].Name + "'");
    std::lock_guard<std::mutex> hold(lock);
    if (!failure) WriteIndexChunks(i, chain);
  };
  auto work = [&] {
    for (std::size_t i; (i = next++) < chains_.size();) {
      try {
        order(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(
      {chains_.size(), kChainThreads, std::max<std::size_t>(1, std::thread::hardware_concurrency())});
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < threads; ++k) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  header_.RecordCount = count_;
  table_.WriteHeader(header_);
  table_.header_ = header_;
  table_.MarkStale();
}

}  // namespace quillo
