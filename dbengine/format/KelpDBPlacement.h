#pragma once
// Where the writer puts new records, their blob areas and the chunks that
// list them. A pure planner: it answers offsets from sizes and reads or writes
// nothing; the table writer carries the plan out (and writes the header's
// words last). Nothing ever moves: new things go at the end of the file.
#include <cstdint>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"

namespace quillo {

// File position of record-tab item n (the 4-byte record offset, then the
// deleted flag) in a table whose record-tab chunks are at chunks.
int32_t RecordTabItemPos(const TIntegerAry& chunks, int32_t n);
// File position of index-tab item n (record number, then the next link).
int32_t IndexTabItemPos(const TIntegerAry& chunks, int32_t n);

// Zero bytes that follow a blob's stored bytes to the end of its area.
int32_t BlobAreaPadding(int32_t storedSize);

// Where the pieces of an appended record go, in the order they follow each
// other from the end of the file: a new record-tab chunk when the record
// number is a multiple of 1024, the record image, each blob area (the next
// multiple of 64 above its stored size), then, again only at a multiple of
// 1024, a new index-tab chunk per index.
struct TAppendPlacement {
  bool NewChunks = false;
  int32_t RecordTabChunk = 0;  // the new record-tab chunk, 0 when none
  int32_t RecordOffset = 0;
  std::vector<TBlobDescriptor> Blobs;   // one per blob size given, in that order
  std::vector<int32_t> IndexTabChunks;  // one per index when NewChunks, else empty
  int64_t FileEnd = 0;                  // the file size afterwards
};

TAppendPlacement PlanAppend(int64_t fileSize, int32_t recordNo, int32_t recordSize,
                            const std::vector<int32_t>& blobSizes, int indexCount);

// Places the blobs of one modified record, in field order, with the end of
// the file moving along. A blob stays in its area while it is smaller than
// the area; one that outgrows an area ending the file grows in place; any
// other gets a new area at the end. Only a sound old area (inside the file,
// after the prologue, a whole number of 64-byte units) is reused, so a
// damaged descriptor never leads a write into other data. The reserved
// words are carried over.
class TBlobPlacer {
 public:
  explicit TBlobPlacer(int64_t fileSize) : start_(fileSize), end_(fileSize) {}
  TBlobDescriptor Place(const TBlobDescriptor& old, int32_t storedSize);
  // The file size once every placed blob is written.
  int64_t FileEnd() const { return end_; }
  int64_t Growth() const { return end_ - start_; }

 private:
  int64_t start_;
  int64_t end_;
};

}  // namespace quillo
