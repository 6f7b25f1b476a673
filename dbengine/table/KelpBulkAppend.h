#pragma once
// Appends many records to an empty table, leaving the file exactly as
// AppendRecord called for each in turn would leave it (records, blob areas
// and chunks in the same places, every chain in the same key order, the same
// header), but with each index chain worked out and written once at the end
// instead of searched and relinked record by record. What a rebuild uses.
#include <cstdint>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/KelpChainOrder.h"

namespace quillo {

class TFieldBuffers;
class TKelpTableIO;

class TKelpBulkAppender {
 public:
  // table: open, with no record yet. Nothing else may write to it until Finish.
  explicit TKelpBulkAppender(TKelpTableIO& table);
  TKelpBulkAppender(const TKelpBulkAppender&) = delete;
  TKelpBulkAppender& operator=(const TKelpBulkAppender&) = delete;

  // The record and its blobs go to the file now; its index items at Finish.
  // Refuses a key a unique index already holds as AppendRecord does.
  void Append(TFieldBuffers& buffers);
  // Writes the index chunks and the header. The table I/O loads afresh
  // before its next use.
  void Finish();

 private:
  void WriteRecordChunk();
  void WriteIndexChunks(std::size_t indexNo, const std::vector<int32_t>& order);

  TKelpTableIO& table_;
  TKelpTableHeader header_;
  int32_t count_ = 0;
  std::vector<uint8_t> recordChunk_;  // the last record-tab chunk, filled as records come
  int32_t recordChunkAt_ = 0;
  std::vector<TIntegerAry> indexChunks_;  // per index: its chunks' offsets
  std::vector<TKelpChainOrder> chains_;
};

}  // namespace quillo
