/*
 * Reads tabs, which are chains of fixed-size chunks linked through the first four bytes of each,
 * by driving step objects. Next names the chunk to read, or says the chain is done (offset 0) or
 * broken (negative). Take decodes the bytes read and follows the link. ReadWhole drives one steps
 * object, while ReadTabsSideBySide drives a record tab and an index tab together and joins a close
 * pair of chunks into one read. Every non-zero Next is followed by one Take before the next Next,
 * and any failure ends in InvalidDatabaseFile.
 */
#include "dbengine/file/KelpTabSteps.h"

#include <algorithm>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/file/KelpRecordTabDecode.h"
#include "platform/files/ByteCoding.h"

namespace quillo {

using namespace kelpdb;

namespace {
// Two chunks this close come in one read: copying the bytes between them
// costs less than a second system call up to about this far.
constexpr int64_t kJoinSpan = 64 * 1024;

template <typename Steps>
void ReadWhole(TKelpDBFileIO& io, Steps& steps) {
  // One buffer is resized per chunk and reused across the whole chain.
  std::vector<uint8_t> chunk;
  for (TKelpChunkRead r = steps.Next(); r.Offset != 0; r = steps.Next()) {
    if (r.Offset < 0) InvalidDatabaseFile(io.FileName());
    chunk.resize(r.Size);
    io.ReadBuffer(chunk.data(), r.Offset, r.Size);
    if (!steps.Take(chunk.data())) InvalidDatabaseFile(io.FileName());
  }
}
}  // namespace

// recordLimit_ is the first start at which a record of this size no longer fits. A 1000-byte file
// with 100-byte records gives 901, since a record at 900 ends on the last byte. A record size of 0
// counts as 1, so the limit is then the file size.
TKelpRecordTabSteps::TKelpRecordTabSteps(const TKelpTableHeader& header, int64_t fileSize, TRecordTabItems& items,
                                         TIntegerAry& chunkOffsets)
    : items_(items), chunkOffsets_(chunkOffsets), fileSize_(fileSize),
      recordLimit_(fileSize - std::max<int64_t>(RecordSizeOf(header), 1) + 1), wanted_(header.RecordCount),
      offset_(header.FirstChunk) {
  items_.clear();
  chunkOffsets_.clear();
  // As many chunks as the count needs must fit in the file at all.
  bad_ = wanted_ < 0 || (int64_t(wanted_) + kChunkItems - 1) / kChunkItems * kRecordTabChunkSize > fileSize_;
  // Reserving only after the size check keeps a record count that the file cannot hold from asking
  // for a huge allocation.
  if (!bad_) items_.reserve(std::size_t(wanted_));
}

TKelpChunkRead TKelpRecordTabSteps::Next() {
  if (bad_) return {-1, 0};
  // Offset 0 ends the read once every wanted item is in; a count of 0 ends it before any chunk.
  if (done_ >= wanted_) return {};
  // A link before the prologue, a chunk running past the file's end, or a chunk already taken (a
  // loop in the chain) all fail the read.
  if (offset_ < kPrologueSize || int64_t(offset_) + kRecordTabChunkSize > fileSize_ ||
      std::find(chunkOffsets_.begin(), chunkOffsets_.end(), offset_) != chunkOffsets_.end())
    return {-1, 0};
  const int32_t count = std::min(kChunkItems, wanted_ - done_);
  // Only the header and the items still wanted are read, so the last chunk of a chain reads just
  // its used items.
  return {offset_, std::size_t(kChunkItemsRel) + std::size_t(count) * kRecordTabItemSize};
}

bool TKelpRecordTabSteps::Take(const uint8_t* chunk) {
  // The offset is marked taken before decoding, so Next refuses a later link back to it.
  chunkOffsets_.push_back(offset_);
  const int32_t count = std::min(kChunkItems, wanted_ - done_);
  // Decoded into a run that stays in the cache and added in one copy: the
  // table's items are written once, not cleared item by item first (the
  // bytes of the run hold the items as they are decoded into it).
  alignas(TRecordTabItem) unsigned char run[kChunkItems * sizeof(TRecordTabItem)];
  auto* items = reinterpret_cast<TRecordTabItem*>(run);
  int32_t live = 0;
  // recordLimit_ is passed as the file-size bound, so an item whose record would run past the
  // file's end fails the chunk; on failure live stays untouched and nothing is appended.
  if (!DecodeRecordTabItems(chunk + kChunkItemsRel, count, recordLimit_, items, live)) return false;
  items_.insert(items_.end(), items, items + count);
  live_ += live;
  done_ += count;
  // The chunk's first four bytes link to the next chunk; Next checks that link before it is read.
  offset_ = int32_t(GetLE32(chunk));
  return true;
}

TKelpIndexLinkSteps::TKelpIndexLinkSteps(int32_t firstChunk, int32_t recordCount, int64_t fileSize,
                                         TIntegerAry& chunkOffsets, std::vector<int32_t>& next)
    : chunkOffsets_(chunkOffsets), next_(next), fileSize_(fileSize), recordCount_(recordCount),
      chunkCount_((recordCount + kChunkItems - 1) / kChunkItems), offset_(firstChunk) {
  // Room for one chunk past the counted ones, the chunk an interrupted append may have started.
  next_.reserve(std::size_t(chunkCount_ + 1) * kChunkItems);
}

TKelpChunkRead TKelpIndexLinkSteps::Next() {
  // c_ counts chunks taken; past chunkCount_, the extra chunk has been taken or refused, and the
  // read stays done.
  if (c_ > chunkCount_) return {};
  const bool valid = offset_ >= kPrologueSize && int64_t(offset_) + kIndexTabChunkSize <= fileSize_ &&
                     std::find(visited_.begin(), visited_.end(), offset_) == visited_.end();
  // After the counted chunks, a zero or unusable link simply ends the read; before that, an
  // unusable link fails it.
  if (c_ == chunkCount_ && (offset_ == 0 || !valid)) {
    c_ = chunkCount_ + 1;
    return {};
  }
  if (!valid) return {-1, 0};
  return {offset_, std::size_t(kIndexTabChunkSize)};
}

bool TKelpIndexLinkSteps::Take(const uint8_t* chunk) {
  visited_.push_back(offset_);
  // Only counted chunks enter chunkOffsets_; the extra chunk is kept just for its links.
  if (c_ < chunkCount_) chunkOffsets_.push_back(offset_);
  // at is the record number of this chunk's first item, since every earlier chunk added
  // kChunkItems links. With recordCount_ = at + 3, items 3 onward are checked against their own
  // record numbers.
  const std::size_t at = next_.size();
  next_.resize(at + kChunkItems);
  for (int32_t k = 0; k < kChunkItems; ++k)
    next_[at + std::size_t(k)] = int32_t(GetLE32(chunk + kChunkItemsRel + k * kIndexTabItemSize + kIndexTabNextRel));
  // Past the count only items an append wrote (its record number first)
  // lead on.
  for (int32_t k = std::max<int32_t>(0, recordCount_ - int32_t(at)); k < kChunkItems; ++k)
    if (int32_t(GetLE32(chunk + kChunkItemsRel + k * kIndexTabItemSize)) != int32_t(at) + k)
      next_[at + std::size_t(k)] = kUnwrittenItem;
  offset_ = int32_t(GetLE32(chunk));
  ++c_;
  return true;
}

void ReadTab(TKelpDBFileIO& io, TKelpRecordTabSteps& steps) { ReadWhole(io, steps); }
void ReadTab(TKelpDBFileIO& io, TKelpIndexLinkSteps& steps) { ReadWhole(io, steps); }

// Both steps are asked for their next chunk each round; once one tab is done, the other is read
// alone.
void ReadTabsSideBySide(TKelpDBFileIO& io, TKelpRecordTabSteps& records, TKelpIndexLinkSteps& links) {
  std::vector<uint8_t> buffer;
  auto readAlone = [&](auto& steps, const TKelpChunkRead& r) {
    buffer.resize(r.Size);
    io.ReadBuffer(buffer.data(), r.Offset, r.Size);
    if (!steps.Take(buffer.data())) InvalidDatabaseFile(io.FileName());
  };
  for (;;) {
    const TKelpChunkRead a = records.Next(), b = links.Next();
    if (a.Offset < 0 || b.Offset < 0) InvalidDatabaseFile(io.FileName());
    if (a.Offset == 0 && b.Offset == 0) return;
    if (a.Offset == 0) {
      readAlone(links, b);
      continue;
    }
    if (b.Offset == 0) {
      readAlone(records, a);
      continue;
    }
    const int64_t from = std::min<int64_t>(a.Offset, b.Offset);
    // The span runs from the lowest start to the highest end. A record chunk at 1000 of 500 bytes
    // and an index chunk at 3000 of 800 bytes give 1000..3800: 2800 bytes in one read, with the
    // record chunk at buffer offset 0 and the index chunk at 2000.
    const int64_t to = std::max(a.Offset + int64_t(a.Size), b.Offset + int64_t(b.Size));
    if (to - from > kJoinSpan) {
      readAlone(records, a);
      readAlone(links, b);
      continue;
    }
    buffer.resize(std::size_t(to - from));
    io.ReadBuffer(buffer.data(), from, buffer.size());
    if (!records.Take(buffer.data() + (a.Offset - from)) || !links.Take(buffer.data() + (b.Offset - from)))
      InvalidDatabaseFile(io.FileName());
  }
}

}  // namespace quillo
