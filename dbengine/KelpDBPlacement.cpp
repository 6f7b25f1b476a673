/*
 * Places new records and blobs in a KelpDB file at the current end of the file, through
 * TKelpDBFileIO; only a rewritten blob may stay in its old area. LoadTablePlacement gathers a
 * table's header and the file offsets of its record-tab and index-tab chunks, and the two position
 * helpers turn a record number into the file position of its item in those chains.
 * AppendRecordPlacement extends the chains with zeroed chunks every kChunkItems records, then
 * writes the record image, its blob areas and the header words.
 */
#include "dbengine/KelpDBPlacement.h"

#include "dbengine/KelpDBFileIO.h"
#include "platform/ByteCoding.h"
#include "platform/DatabaseError.h"

namespace quillo {

using namespace kelpdb;

TKelpTablePlacement LoadTablePlacement(TKelpDBFileIO& io, int tableNo) {
  TKelpTablePlacement t;
  t.TableNo = tableNo;
  io.ReadTableHeader(tableNo, t.Header);
  TRecordTabItems items;
  io.LoadRecordTab(t.Header, items, t.RecordTabChunks);
  t.IndexTabChunks.resize(t.Header.Indexes.size());
  TIndexTabItems indexItems;
  for (std::size_t i = 0; i < t.Header.Indexes.size(); ++i)
    if (t.Header.Indexes[i].TabOffset != 0) io.LoadIndexTab(t.Header, int(i), t.IndexTabChunks[i], indexItems);
  return t;
}

// Each chunk starts with a 4-byte link to the next chunk, so items follow that word: with chunks
// {A, B}, item kChunkItems + 2 is at B + 4 + 2 * kRecordTabItemSize. A number beyond the loaded
// chunks makes at() throw std::out_of_range.
int32_t RecordTabItemPos(const TIntegerAry& chunks, int32_t n) {
  return chunks.at(std::size_t(n / kChunkItems)) + (n % kChunkItems) * kRecordTabItemSize + 4;
}

int32_t IndexTabItemPos(const TIntegerAry& chunks, int32_t n) {
  return chunks.at(std::size_t(n / kChunkItems)) + (n % kChunkItems) * kIndexTabItemSize + 4;
}

// The padding is kBlobAreaUnit minus the remainder, so the write always ends on a unit boundary
// with at least one zero byte: exactly 2 units of data get a third unit of zeros, and 2 units plus
// 1 byte get one unit minus 1.
void WriteBlobArea(TKelpDBFileIO& io, int32_t offset, const std::string& coded) {
  std::string area = coded;
  area.append(std::size_t(kBlobAreaUnit - int32_t(coded.size()) % kBlobAreaUnit), '\0');
  io.WriteBuffer(area.data(), offset, area.size());
}

namespace {
void WriteZeroChunk(TKelpDBFileIO& io, int32_t offset, int32_t size) {
  std::vector<uint8_t> chunk(std::size_t(size), 0);
  io.WriteBuffer(chunk.data(), offset, chunk.size());
}

void LinkChunk(TKelpDBFileIO& io, int32_t previous, int32_t next) {
  uint8_t word[4];
  PutLE32(word, uint32_t(next));
  io.WriteBuffer(word, previous, 4);
}
}  // namespace

int32_t AppendRecordPlacement(TKelpDBFileIO& io, TKelpTablePlacement& t, std::vector<uint8_t>& image,
                              const std::vector<TKelpBlobValue>& blobs) {
  auto& h = t.Header;
  const int32_t n = h.RecordCount;
  const bool newChunks = n % kChunkItems == 0;
  // The growth is summed from the image, any new chunks and every blob's allocated size so
  // CheckRoomFor can refuse before any byte is written.
  int64_t room = int64_t(image.size()) + (newChunks ? kRecordTabChunkSize : 0) +
                 (newChunks ? int64_t(h.Indexes.size()) * kIndexTabChunkSize : 0);
  for (const auto& b : blobs) room += BlobAllocatedSize(int32_t(b.Coded.size()));
  io.CheckRoomFor(room);

  int32_t recordOffset;
  if (newChunks) {
    // The chunk goes at the current end and the record image follows it directly, so the record's
    // offset is the chunk's plus kRecordTabChunkSize.
    int32_t chunk = int32_t(io.FileSize());
    WriteZeroChunk(io, chunk, kRecordTabChunkSize);
    if (n == 0)
      h.FirstChunk = chunk;
    else
      LinkChunk(io, t.RecordTabChunks.back(), chunk);
    t.RecordTabChunks.push_back(chunk);
    recordOffset = chunk + kRecordTabChunkSize;
  } else {
    recordOffset = int32_t(io.FileSize());
  }
  uint8_t item[kRecordTabItemSize] = {};
  PutLE32(item, uint32_t(recordOffset));
  io.WriteBuffer(item, RecordTabItemPos(t.RecordTabChunks, n), sizeof item);

  h.RecordCount = n + 1;
  uint8_t words[12];
  PutLE32(words, uint32_t(h.FirstChunk));
  PutLE32(words + 4, uint32_t(h.RecordCount));
  PutLE32(words + 8, uint32_t(h.LastAutoInc));
  io.WriteBuffer(words, io.Directory().Offsets[t.TableNo] + kHeaderChunkWordsRel, sizeof words);

  // The zero image reserves the record's place; the blob areas follow it.
  std::vector<uint8_t> zero(image.size(), 0);
  io.WriteBuffer(zero.data(), recordOffset, zero.size());
  for (const auto& b : blobs) {
    TBlobDescriptor d;
    // Each blob is placed at the file end as it stands after the previous write, so the areas line
    // up in the order given, right after the record.
    d.Offset = int32_t(io.FileSize());
    d.StoredSize = int32_t(b.Coded.size());
    d.AllocSize = BlobAllocatedSize(d.StoredSize);
    WriteBlobArea(io, d.Offset, b.Coded);
    if (b.SlotOffset < 0 || std::size_t(b.SlotOffset) + kBlobDescriptorSize > image.size())
      DatabaseError("General error");
    EncodeBlobDescriptor(image.data() + b.SlotOffset, d);
  }
  io.WriteBuffer(image.data(), recordOffset, image.size());

  if (newChunks) {
    t.IndexTabChunks.resize(h.Indexes.size());
    bool headerChanged = false;
    for (std::size_t i = 0; i < h.Indexes.size(); ++i) {
      int32_t chunk = int32_t(io.FileSize());
      WriteZeroChunk(io, chunk, kIndexTabChunkSize);
      if (n == 0) {
        t.IndexTabChunks[i].clear();
        h.Indexes[i].TabOffset = chunk;
        headerChanged = true;
      } else if (!t.IndexTabChunks[i].empty()) {
        LinkChunk(io, t.IndexTabChunks[i].back(), chunk);
      }
      t.IndexTabChunks[i].push_back(chunk);
    }
    if (headerChanged) io.WriteTableHeader(t.TableNo, h);
  }
  return recordOffset;
}

TBlobDescriptor PlaceModifiedBlob(TKelpDBFileIO& io, const TBlobDescriptor& old, const std::string& coded) {
  const int64_t fileSize = io.FileSize();
  // Only an area that lies inside the file after the prologue is reused: a
  // damaged descriptor never leads a write into other data's place.
  const bool areaInFile = old.Offset >= kPrologueSize && old.AllocSize > 0 &&
                          int64_t(old.Offset) + old.AllocSize <= fileSize;
  TBlobDescriptor d = old;
  d.StoredSize = int32_t(coded.size());
  // The stored size must be strictly below the allocation because the padded write always adds at
  // least one zero byte past the data.
  if (areaInFile && d.StoredSize < old.AllocSize) {
    WriteBlobArea(io, old.Offset, coded);
    return d;
  }
  d.AllocSize = BlobAllocatedSize(d.StoredSize);
  // An area that ends the file is regrown in place; any other area is left as it is and a new one
  // starts at the current end.
  const bool endsFile = areaInFile && int64_t(old.Offset) + old.AllocSize == fileSize;
  d.Offset = endsFile ? old.Offset : int32_t(fileSize);
  // Only growth past the current end is checked: an area of 2 units that ends the file, regrown to
  // 3 units, asks for 1 unit of room.
  io.CheckRoomFor(int64_t(d.Offset) + d.AllocSize - fileSize);
  WriteBlobArea(io, d.Offset, coded);
  return d;
}

}  // namespace quillo
