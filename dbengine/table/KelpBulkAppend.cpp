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
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/internal/KelpTableIOShared.h"
#include "platform/ByteCoding.h"
#include "platform/FieldType.h"
#include "platform/SameText.h"
#include "platform/ScopeExit.h"

namespace quillo {

using namespace kelpdb;
using namespace kelptableio;

TKelpBulkAppender::TKelpBulkAppender(TKelpTableIO& table) : table_(table) {
  table_.CheckLoaded();
  header_ = table_.header_;
  if (header_.RecordCount != 0) DatabaseError("Cannot append in bulk to a table that holds records");
  indexChunks_.resize(table_.indexDefs_.size());
  for (std::size_t i = 0; i < table_.indexDefs_.size(); ++i) {
    const TKDIndexOptions options = table_.indexDefs_[i].Options;
    chains_.emplace_back(table_.keyLayouts_[i], (options & tiDescending) != 0,
                         (options & (tiPrimary | tiUnique)) != 0);
  }
}

struct TKelpBulkAppender::Record {
  TKelpTableIO::PlainRecord plain;
  std::vector<uint8_t> image;  // the stored record as it will be written
  std::vector<bool> coded;     // per field: its slot in image is final
};

std::vector<bool> TKelpBulkAppender::SameCoding(TKelpTableIO& source) const {
  const TKelpOptions& from = source.io_.Options();
  const TKelpOptions& to = table_.io_.Options();
  const bool sameCipher = from.EncryptMode == to.EncryptMode && SameText(from.EncryptAlgoName, to.EncryptAlgoName);
  std::vector<bool> same(table_.fieldDefs_.size(), false);
  for (std::size_t f = 0; f < same.size() && f < source.fieldDefs_.size(); ++f) {
    const bool encrypt = table_.ShouldEncrypt(int(f));
    same[f] = source.slotSizes_[f] == table_.slotSizes_[f] && source.ShouldEncrypt(int(f)) == encrypt &&
              (!encrypt || sameCipher);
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
  for (std::size_t f = 0; f < fieldCount; ++f) {
    // Texts are cut at their NUL and at a character boundary on the way in.
    if (t.IsTextField(int(f)) || int(f) == t.autoIncFieldNo_ || !sameCoding_[f]) plainNeeded_[f] = true;
  }
}

void TKelpBulkAppender::AppendCopy(TKelpTableIO& source, const TKelpListItem& item) {
  PrepareCopy(source);
  Record record = ReadCopy(source, item);
  Store(record);
}

void TKelpBulkAppender::AppendCopies(TKelpTableIO& source, const TKelpIndexList& list,
                                     const std::function<void(int32_t)>& before) {
  PrepareCopy(source);
  struct Slot {
    Record record;
    std::exception_ptr failure;
  };
  constexpr std::size_t kAhead = 64;
  const int32_t count = list.Count();
  std::deque<Slot> ready;
  std::mutex lock;
  std::condition_variable changed;
  bool stop = false;
  std::thread reader([&] {
    for (int32_t k = 0; k < count; ++k) {
      Slot slot;
      try {
        slot.record = ReadCopy(source, list[k]);
      } catch (...) {
        slot.failure = std::current_exception();
      }
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return stop || ready.size() < kAhead; });
      if (stop) return;
      const bool failed = slot.failure != nullptr;
      ready.push_back(std::move(slot));
      changed.notify_all();
      if (failed) return;
    }
  });
  ScopeExit join([&] {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    changed.notify_all();
    reader.join();
  });
  for (int32_t k = 0; k < count; ++k) {
    Slot slot;
    {
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return !ready.empty(); });
      slot = std::move(ready.front());
      ready.pop_front();
    }
    changed.notify_all();
    before(k);
    if (slot.failure) std::rethrow_exception(slot.failure);
    Store(slot.record);
  }
}

TKelpBulkAppender::Record TKelpBulkAppender::ReadCopy(TKelpTableIO& source, const TKelpListItem& item) {
  TKelpTableIO& t = table_;
  const std::size_t fieldCount = t.fieldDefs_.size();
  Record record{{std::vector<uint8_t>(std::size_t(t.recordSize_), 0), std::vector<std::string>(fieldCount)},
                std::vector<uint8_t>(std::size_t(t.recordSize_), 0),
                std::vector<bool>(fieldCount, false)};
  std::vector<uint8_t> raw, slot;
  {
    TKelpDBFileLock lock(source.io_);
    source.ReadImage(item.RecordOffset, raw);
    for (std::size_t f = 0; f < fieldCount; ++f) {
      const int32_t off = t.fieldOffsets_[f];
      const auto size = std::size_t(t.slotSizes_[f]);
      if (IsBlobFieldType(t.fieldDefs_[f].FieldType)) {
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
      slot.assign(std::size_t(source.slotSizes_[f]), 0);
      source.DecodeSlot(int(f), stored, slot.data());
      TFieldBufferItem value;
      value.Buffer = slot.data();
      value.FieldType = t.fieldDefs_[f].FieldType;
      value.FieldSize = int(slot.size());
      t.PutBufferValue(record.plain, int(f), value);
      value.Buffer = nullptr;
      // Coding is one to one: a value kept as decoded codes to the stored bytes.
      if (sameCoding_[f] && std::memcmp(record.plain.image.data() + off, slot.data(), size) == 0) {
        std::memcpy(record.image.data() + off, stored, size);
        record.coded[f] = true;
      }
    }
  }
  return record;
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
    }
    if (value > header_.LastAutoInc) header_.LastAutoInc = value;
    PutLE32(slot, uint32_t(value));
  }
  std::vector<std::string> keys(indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) keys[i] = t.CodedKey(int(i), rec, 0);
  for (std::size_t i = 0; i < indexCount; ++i)
    if ((t.indexDefs_[i].Options & (tiPrimary | tiUnique)) && chains_[i].MeetsEqual(keys[i]))
      DatabaseError("Invalid unique field value '" + t.UniqueText(int(i), rec) + "'");

  std::vector<std::string> coded(fieldCount);
  std::vector<int32_t> blobSizes;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    if (IsBlobFieldType(t.fieldDefs_[f].FieldType)) {
      coded[f] = EncodeBytes(io, rec.blobs[f], t.ShouldEncrypt(int(f)), t.ShouldCompress(int(f)));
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
  for (std::size_t i = 0; i < indexCount; ++i) chains_[i].Add(keys[i]);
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

namespace {
// The chains are independent of one another: a few threads work them out.
std::vector<std::vector<int32_t>> FinishChains(std::vector<TKelpChainOrder>& chains) {
  std::vector<std::vector<int32_t>> orders(chains.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (std::size_t i; (i = next++) < chains.size();) {
      try {
        orders[i] = chains[i].Finish();
      } catch (...) {
        std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>({4, chains.size(), std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < threads; ++k) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  return orders;
}
}  // namespace

void TKelpBulkAppender::Finish() {
  if (count_ > 0) WriteRecordChunk();
  const std::vector<std::vector<int32_t>> orders = FinishChains(chains_);
  for (std::size_t i = 0; i < chains_.size(); ++i) {
    if (int32_t(orders[i].size()) != count_) DatabaseError("Cannot order the index '" + table_.indexDefs_[i].Name + "'");
    WriteIndexChunks(i, orders[i]);
  }
  header_.RecordCount = count_;
  table_.WriteHeader(header_);
  table_.header_ = header_;
  table_.MarkStale();
}

}  // namespace quillo
