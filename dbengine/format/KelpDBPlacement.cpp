/*
 * Turns sizes into file offsets for records, blob areas and table chunks, placing every new piece
 * at the current end of the file. PlanAppend lays out one appended record in file order, and
 * TBlobPlacer keeps a moving end so that successive Place calls for one record's blobs stack one
 * after another.
 */
#include "dbengine/format/KelpDBPlacement.h"

namespace quillo {

using namespace kelpdb;

int32_t RecordTabItemPos(const TIntegerAry& chunks, int32_t n) {
  // With 1024 items per chunk, item 1500 lies in chunk 1 at slot 476; the +4 skips the chunk's
  // first four bytes, and at throws when n's chunk is not listed.
  return chunks.at(std::size_t(n / kChunkItems)) + (n % kChunkItems) * kRecordTabItemSize + 4;
}

int32_t IndexTabItemPos(const TIntegerAry& chunks, int32_t n) {
  return chunks.at(std::size_t(n / kChunkItems)) + (n % kChunkItems) * kIndexTabItemSize + 4;
}

// Never 0: 100 stored bytes get 28, and 128 get a full 64.
int32_t BlobAreaPadding(int32_t storedSize) { return kBlobAreaUnit - storedSize % kBlobAreaUnit; }

TAppendPlacement PlanAppend(int64_t fileSize, int32_t recordNo, int32_t recordSize,
                            const std::vector<int32_t>& blobSizes, int indexCount) {
  TAppendPlacement plan;
  plan.NewChunks = recordNo % kChunkItems == 0;
  int64_t cursor = fileSize;
  if (plan.NewChunks) {
    plan.RecordTabChunk = int32_t(cursor);
    cursor += kRecordTabChunkSize;
  }
  plan.RecordOffset = int32_t(cursor);
  cursor += recordSize;
  for (int32_t size : blobSizes) {
    TBlobDescriptor d;
    d.Offset = int32_t(cursor);
    d.StoredSize = size;
    d.AllocSize = BlobAllocatedSize(size);
    plan.Blobs.push_back(d);
    cursor += d.AllocSize;
  }
  if (plan.NewChunks)
    for (int i = 0; i < indexCount; ++i, cursor += kIndexTabChunkSize) plan.IndexTabChunks.push_back(int32_t(cursor));
  plan.FileEnd = cursor;
  return plan;
}

TBlobDescriptor TBlobPlacer::Place(const TBlobDescriptor& old, int32_t storedSize) {
  TBlobDescriptor d = old;
  d.StoredSize = storedSize;
  const bool sound = old.Offset >= kPrologueSize && old.AllocSize > 0 && old.AllocSize % kBlobAreaUnit == 0 &&
                     int64_t(old.Offset) + old.AllocSize <= end_;
  if (sound && storedSize < old.AllocSize) return d;
  d.AllocSize = BlobAllocatedSize(storedSize);
  // An old area at 1000 of 64 bytes that ends the file at 1064, given a new size of 100, keeps
  // offset 1000, and the end becomes 1128.
  if (sound && int64_t(old.Offset) + old.AllocSize == end_) {
    end_ = int64_t(old.Offset) + d.AllocSize;
  } else {
    d.Offset = int32_t(end_);
    end_ += d.AllocSize;
  }
  return d;
}

}  // namespace quillo
