// The old bytes of the tab items an append writes past the record count.
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/KelpTableIO.h"

namespace quillo {

using namespace kelpdb;

const uint8_t* TKelpTableIO::TabTailItem(std::size_t tab, const TIntegerAry& chunks, int32_t n, int32_t itemSize) {
  const std::size_t chunkNo = std::size_t(n / kChunkItems);
  if (chunkNo >= chunks.size()) return nullptr;
  const int64_t items = int64_t(chunks[chunkNo]) + kChunkItemsRel;
  const int64_t pos = items + int64_t(n % kChunkItems) * itemSize;
  if (const uint8_t* kept = tabTails_.Find(tab, pos, itemSize)) return kept;
  // A read of the rest of the chunk costs about what a read of one item does.
  const int64_t end = items + int64_t(kChunkItems) * itemSize;
  if (end > io_.FileSize()) return nullptr;
  std::vector<uint8_t> bytes(std::size_t(end - pos));
  io_.ReadBuffer(bytes.data(), pos, bytes.size());
  tabTails_.Keep(tab, pos, std::move(bytes));
  return tabTails_.Find(tab, pos, itemSize);
}

}  // namespace quillo
