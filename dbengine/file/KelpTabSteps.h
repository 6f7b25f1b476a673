#pragma once
// Reading a tab (a chain of chunks) one chunk at a time, so that two tabs can
// be read side by side: Next names the next chunk (offset and bytes to read;
// offset 0 when the tab is read whole, -1 when the chain leaves the file or
// comes back to a chunk), Take decodes it (false for an item that cannot be).
#include <cstdint>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"

namespace quillo {

class TKelpDBFileIO;

struct TKelpChunkRead {
  int32_t Offset = 0;
  std::size_t Size = 0;
};

// The record tab: the header's record count of items from its first chunk,
// each pointing at a record that ends inside the file (a file cut short
// loses its last records first, and they must not be taken for whole ones).
class TKelpRecordTabSteps {
 public:
  TKelpRecordTabSteps(const TKelpTableHeader& header, int64_t fileSize, TRecordTabItems& items,
                      TIntegerAry& chunkOffsets);
  TKelpChunkRead Next();
  bool Take(const uint8_t* chunk);
  int32_t Live() const { return live_; }  // items not flagged deleted

 private:
  TRecordTabItems& items_;
  TIntegerAry& chunkOffsets_;
  const int64_t fileSize_;
  const int64_t recordLimit_;  // a record starting at or past this runs out of the file
  const int32_t wanted_;
  int32_t done_ = 0;
  int32_t live_ = 0;
  int32_t offset_;
  bool bad_ = false;
};

// The next links of an index tab, chunk by chunk in record-number order: the
// chunks of the counted records, and the one after them when the last links
// to one inside the file (an interrupted append may have started it). An
// item past the count that does not hold its own record number was never
// written: its link reads as kUnwrittenItem.
class TKelpIndexLinkSteps {
 public:
  TKelpIndexLinkSteps(int32_t firstChunk, int32_t recordCount, int64_t fileSize, TIntegerAry& chunkOffsets,
                      std::vector<int32_t>& next);
  static constexpr int32_t kUnwrittenItem = -2;
  TKelpChunkRead Next();
  bool Take(const uint8_t* chunk);

 private:
  TIntegerAry& chunkOffsets_;
  std::vector<int32_t>& next_;
  const int64_t fileSize_;
  const int32_t recordCount_;
  const int32_t chunkCount_;
  int32_t c_ = 0;
  int32_t offset_;
  std::vector<int32_t> visited_;
};

// Reads a tab whole through its steps; an invalid chain or item fails as an
// invalid file.
void ReadTab(TKelpDBFileIO& io, TKelpRecordTabSteps& steps);
void ReadTab(TKelpDBFileIO& io, TKelpIndexLinkSteps& steps);
// Reads two tabs a chunk of each at a time: a pair of chunks lying close
// together (appends place a record-tab chunk a few kilobytes before the
// index-tab chunks of the same records) comes in one read.
void ReadTabsSideBySide(TKelpDBFileIO& io, TKelpRecordTabSteps& records, TKelpIndexLinkSteps& links);

}  // namespace quillo
