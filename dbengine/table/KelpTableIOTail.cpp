// Appending links the new record into every chain: its item in the last tab
// chunk of each index, then the link of its predecessor, which for an index
// whose keys rise with the appends (numbers, dates) or repeat lies in that
// same chunk, a few items before. The last chunks of all indexes lie one
// after the other (an append makes them together), so the predecessor's
// link of one index and the new item of the next index are one span of the
// file: they go in one write, the bytes between written again as the file
// holds them. Those bytes come from an image of the last chunks, read under
// the lock once per load and per group of chunks, and kept by every write
// of this table I/O into them.
//
// The order the chains rely on stays: each item is written before the link
// to it (the link goes with the next index's item, or alone after it), and
// a write cut short lands, from its start, the link of an item already
// written, then part of an item no link points to yet.
#include <cstring>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/ByteCoding.h"

namespace quillo {

using namespace kelpdb;

bool TKelpTableIO::TailImageReady(const std::vector<TIntegerAry>& chunks, int32_t recordNo) {
  if (chunks.empty()) return false;
  const std::size_t group = std::size_t(recordNo / kChunkItems) + 1;  // chunks of every index
  const int64_t at = chunks[0].size() == group ? chunks[0].back() : 0;
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i].size() != group || chunks[i].back() != at + int64_t(i) * kIndexTabChunkSize) return false;
  const std::size_t size = chunks.size() * std::size_t(kIndexTabChunkSize);
  if (tailLoad_ == loadCount_ && tailAt_ == at && tailImage_.size() == size) return true;
  tailLoad_ = -1;
  if (at < kPrologueSize || at + int64_t(size) > io_.FileSize()) return false;
  tailImage_.resize(size);
  io_.ReadBuffer(tailImage_.data(), at, size);
  tailAt_ = at;
  tailLoad_ = loadCount_;
  return true;
}

void TKelpTableIO::KeepInTailImage(const void* bytes, int64_t pos, std::size_t count) {
  if (tailLoad_ != loadCount_) return;
  const int64_t end = tailAt_ + int64_t(tailImage_.size());
  const int64_t from = std::max(pos, tailAt_), to = std::min(pos + int64_t(count), end);
  if (from < to)
    std::memcpy(tailImage_.data() + (from - tailAt_), static_cast<const uint8_t*>(bytes) + (from - pos),
                std::size_t(to - from));
}

void TKelpTableIO::LinkThroughTail(const std::vector<TIntegerAry>& chunks, const std::vector<int32_t>& positions,
                                   TKelpTableHeader& h, int32_t n) {
  uint8_t* image = tailImage_.data();
  const int64_t end = tailAt_ + int64_t(tailImage_.size());
  int64_t pending = -1;  // a link set in the image, written with the next item
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    int32_t next = -1, pred = -1;
    if (positions[i] == 0) {
      next = h.Indexes[i].Head;
      h.Indexes[i].Head = n;
    } else {
      pred = lists_[i + 1][positions[i] - 1].RecordNo;
      next = ReadNext(int(i), chunks[i], pred);
    }
    const int64_t itemAt = IndexTabItemPos(chunks[i], n);
    PutLE32(image + (itemAt - tailAt_), uint32_t(n));
    PutLE32(image + (itemAt - tailAt_) + kIndexTabNextRel, uint32_t(next));
    const int64_t from = pending >= 0 ? pending : itemAt;
    io_.WriteBuffer(image + (from - tailAt_), from, std::size_t(itemAt + kIndexTabItemSize - from));
    RememberNext(int(i), n, next);
    pending = -1;
    if (pred < 0) continue;
    const int64_t linkAt = int64_t(IndexTabItemPos(chunks[i], pred)) + kIndexTabNextRel;
    if (linkAt >= tailAt_ && linkAt + 4 <= end && i + 1 < chunks.size()) {
      PutLE32(image + (linkAt - tailAt_), uint32_t(n));
      RememberNext(int(i), pred, n);
      pending = linkAt;
    } else {
      WriteNext(int(i), chunks[i], pred, n);
    }
  }
}

}  // namespace quillo
