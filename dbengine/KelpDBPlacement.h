#pragma once
// Where the writer puts new records, their blob areas and the chunks that
// list them: everything is appended at the end of the file, nothing moves.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/KelpDBFormat.h"

namespace quillo {

class TKelpDBFileIO;

// A table as the writer sees it: its place, header and chunk chains.
struct TKelpTablePlacement {
  int TableNo = -1;
  TKelpTableHeader Header;
  TIntegerAry RecordTabChunks;
  std::vector<TIntegerAry> IndexTabChunks;  // one chain per index
};

// Loads header and chunk chains of the table at directory place tableNo.
TKelpTablePlacement LoadTablePlacement(TKelpDBFileIO& io, int tableNo);

// File position of record-tab item n (the 4-byte offset, then the flag).
int32_t RecordTabItemPos(const TIntegerAry& chunks, int32_t n);
// File position of index-tab item n (record number, then the next link).
int32_t IndexTabItemPos(const TIntegerAry& chunks, int32_t n);

// A blob slot of a record being appended: where its descriptor goes in the
// image and its processed bytes.
struct TKelpBlobValue {
  int32_t SlotOffset = 0;
  std::string Coded;
};

// Appends record number Header.RecordCount: a record-tab chunk when the
// number is a multiple of 1024 (linked from the previous one), the record
// image, each blob area in the order given, then for each index a new
// index-tab chunk when the number is a multiple of 1024. The header's first
// chunk, record count and last AutoInc are written back; the image gets the
// blob descriptors. Linking the key-order chains is left to the caller.
// Refused before anything is written when the file would pass 2 GB.
int32_t AppendRecordPlacement(TKelpDBFileIO& io, TKelpTablePlacement& table, std::vector<uint8_t>& image,
                              const std::vector<TKelpBlobValue>& blobs);

// Writes processed blob bytes and the zero padding that fills the area.
void WriteBlobArea(TKelpDBFileIO& io, int32_t offset, const std::string& coded);

// A modified blob stays in its area when it is smaller than the area or the
// area ends the file (then it grows in place); otherwise it gets a new area at
// the end of the file. The reserved words are carried over.
TBlobDescriptor PlaceModifiedBlob(TKelpDBFileIO& io, const TBlobDescriptor& old, const std::string& coded);

}  // namespace quillo
