/*
 * Checks where records, record tabs and blobs land in a database held in a registered memory
 * stream, and that the file I/O reads them back. Each test creates a table, takes its placement
 * with LoadTablePlacement and appends through AppendRecordPlacement. The placement keeps the
 * header and chunk list that each append updates, so a test that sets a header value on it before
 * appending sees that value in the header read back from the file. The raw bytes are checked, then
 * reread through the readers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KelpDBSampleFiles.h"
#include "KelpDBTestFiles.h"
#include "dbengine/KelpDBFileIO.h"
#include "dbengine/KelpDBHelpers.h"
#include "dbengine/KelpDBPlacement.h"
#include "platform/ByteCoding.h"

namespace quillo {
namespace {

using namespace kelpdb;

// A memory database that unregisters itself.
struct MemoryDB {
  // Declared before the name and the I/O object, so the stream is built first and, as members are
  // destroyed in reverse, is still there when the destructor closes and unregisters.
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  TKelpDBFileIO io{nullptr, mtMemory};
  MemoryDB() {
    // A failed creation is reported without stopping the constructor, so a test may go on over a
    // broken file.
    EXPECT_TRUE(io.CreateDatabase(name, false, 0, "ZLIB", false, "Blowfish", "", false));
    io.Open(name, mtMemory, false);
  }
  ~MemoryDB() {
    // Closed before the name is unregistered, so the I/O no longer reaches the stream through it.
    io.Close();
    UnregisterMemoryDBStream(name);
  }
  // A copy taken when called; take it again after any write, as the stream grows.
  std::string Bytes() { return testing::BytesOf(stream); }
};

TEST(KelpDBPlacement, FirstAppendOfAutoIncOnlyTable) {
  MemoryDB db;
  ASSERT_TRUE(db.io.CreateTable("Seq", {{"ID", ftAutoInc, 0, 0}}));
  auto t = LoadTablePlacement(db.io, 0);
  std::vector<uint8_t> image(4);
  PutLE32(image.data(), 1);
  // Set on the placement before the append, so the header written with the record carries it.
  t.Header.LastAutoInc = 1;
  int32_t recordOffset = AppendRecordPlacement(db.io, t, image, {});

  // A fresh database puts the record tab chunk after the table header and the record after that
  // chunk. The file then ends with the 4-byte record and an index tab of 8196 bytes.
  const int64_t headerAt = 3821, chunkAt = headerAt + 6693;
  ASSERT_EQ(int64_t(db.Bytes().size()), chunkAt + 5124 + 4 + 8196);
  EXPECT_EQ(recordOffset, chunkAt + 5124);
  const std::string bytes = db.Bytes();
  const char* b = bytes.data();
  // A zero link marks the chunk as the last of its chain.
  EXPECT_EQ(GetLE32(b + chunkAt), 0u);                        // last chunk
  EXPECT_EQ(GetLE32(b + chunkAt + 4), uint32_t(recordOffset));  // item 0
  EXPECT_EQ(b[chunkAt + 8], 0);                               // live
  EXPECT_EQ(GetLE32(b + recordOffset), 1u);
  TKelpTableHeader h;
  db.io.ReadTableHeader(0, h);
  EXPECT_EQ(h.FirstChunk, chunkAt);
  EXPECT_EQ(h.RecordCount, 1);
  EXPECT_EQ(h.LastAutoInc, 1);
  EXPECT_EQ(h.Indexes[0].TabOffset, recordOffset + 4);  // the last chunk of the file
}

TEST(KelpDBPlacement, RecordTabChunksChainEvery1024Records) {
  MemoryDB db;
  ASSERT_TRUE(db.io.CreateTable("N", {{"V", ftInteger, 0, 0}}));
  auto t = LoadTablePlacement(db.io, 0);
  // One record more than a chunk holds, so the last append must open and link a second chunk.
  for (int i = 0; i < 1025; ++i) {
    std::vector<uint8_t> image(4);
    PutLE32(image.data(), uint32_t(i));
    int32_t at = AppendRecordPlacement(db.io, t, image, {});
    if (i == 1024) {
      // The 1025th record comes right after a new chunk, linked from the first.
      EXPECT_EQ(at, t.RecordTabChunks[1] + 5124);
      // The new chunk is written first and the record right after it, ending the file.
      EXPECT_EQ(int64_t(db.Bytes().size()), at + 4);
    }
  }
  ASSERT_EQ(t.RecordTabChunks.size(), 2u);
  const std::string bytes = db.Bytes();
  EXPECT_EQ(GetLE32(bytes.data() + t.RecordTabChunks[0]), uint32_t(t.RecordTabChunks[1]));

  TKelpTableHeader h;
  db.io.ReadTableHeader(0, h);
  TRecordTabItems items;
  TIntegerAry chunks;
  // Walking the chain from the header must find the same chunks the placement kept.
  db.io.LoadRecordTab(h, items, chunks);
  ASSERT_EQ(items.size(), 1025u);
  EXPECT_EQ(chunks, t.RecordTabChunks);
  EXPECT_EQ(GetLE32(bytes.data() + items[1024].Offset), 1024u);
  EXPECT_EQ(GetLE32(bytes.data() + items[1023].Offset), 1023u);

  db.io.MarkRecordDeleted(RecordTabItemPos(chunks, 1024));
  db.io.LoadRecordTab(h, items, chunks);
  EXPECT_EQ(items[1024].Deleted, 1);
  db.io.ReadTableHeader(0, h);
  EXPECT_EQ(h.RecordCount, 1025);  // deletion keeps the count
}

TEST(KelpDBPlacement, BlobAreasAndTheirReading) {
  MemoryDB db;
  ASSERT_TRUE(db.io.CreateTable("B", {{"M", ftMemo, 0, 0}}));
  auto t = LoadTablePlacement(db.io, 0);
  struct Case { std::string coded; int32_t allocated; };
  // 63 bytes fit in 64, while 64 bytes already take 128; an empty blob still gets 64.
  for (const Case& c : std::vector<Case>{{std::string(63, 'x'), 64}, {std::string(64, 'y'), 128}, {"", 64}}) {
    std::vector<uint8_t> image(20);
    int64_t before = db.io.FileSize();
    int32_t at = AppendRecordPlacement(db.io, t, image, {{0, c.coded}});
    auto d = DecodeBlobDescriptor(image.data());
    EXPECT_EQ(d.StoredSize, int32_t(c.coded.size()));
    EXPECT_EQ(d.AllocSize, c.allocated);
    // The blob area follows its record directly.
    EXPECT_EQ(d.Offset, at + 20);
    EXPECT_EQ(db.io.FileSize(), d.Offset + c.allocated);  // area written fresh is filled exactly
    EXPECT_GT(db.io.FileSize(), before);
    TMemoryStream back;
    // Read once from the record's offset and once through its record tab item; both give the coded
    // bytes as stored.
    db.io.ReadBlobData(back, at, 0, true, false, false);
    EXPECT_EQ(testing::BytesOf(back), c.coded);
    db.io.ReadFieldData(back, RecordTabItemPos(t.RecordTabChunks, t.Header.RecordCount - 1), false, false,
                        true, 0, 0);
    EXPECT_EQ(testing::BytesOf(back), c.coded);
  }
}

TEST(KelpDBPlacement, ModifiedBlobPlacement) {
  MemoryDB db;
  ASSERT_TRUE(db.io.CreateTable("B", {{"M", ftMemo, 0, 0}}));
  auto t = LoadTablePlacement(db.io, 0);
  std::vector<uint8_t> first(20), second(20);
  AppendRecordPlacement(db.io, t, first, {{0, std::string(100, 'a')}});
  AppendRecordPlacement(db.io, t, second, {{0, std::string(100, 'b')}});
  auto d1 = DecodeBlobDescriptor(first.data());
  auto d2 = DecodeBlobDescriptor(second.data());
  // Filled so the shrink can be shown to keep these bytes.
  d1.Reserved = {9, 9, 9, 9, 9, 9, 9, 9};

  // 50 bytes fit the 128 already allocated, so the area stays where it is.
  auto shrunk = PlaceModifiedBlob(db.io, d1, std::string(50, 'c'));
  EXPECT_EQ(shrunk.Offset, d1.Offset);
  EXPECT_EQ(shrunk.AllocSize, 128);
  EXPECT_EQ(shrunk.Reserved, d1.Reserved);

  int64_t end = db.io.FileSize();
  // 200 bytes do not fit, and the second record's blob lies beyond this area, so a new area opens
  // at the end of the file.
  auto moved = PlaceModifiedBlob(db.io, d1, std::string(200, 'd'));
  EXPECT_EQ(moved.Offset, end);
  EXPECT_EQ(moved.AllocSize, 256);
  EXPECT_EQ(db.io.FileSize(), end + 256);

  // An area that ends the file grows in place.
  auto grown = PlaceModifiedBlob(db.io, moved, std::string(300, 'e'));
  EXPECT_EQ(grown.Offset, moved.Offset);
  // 300 bytes take 320.
  EXPECT_EQ(grown.AllocSize, 320);
  EXPECT_EQ(db.io.FileSize(), moved.Offset + 320);
  // A damaged descriptor pointing into the prologue gets a fresh area.
  const std::string prologue = db.Bytes().substr(0, 3821);
  TBlobDescriptor damaged{100, 10, 640, {}};
  end = db.io.FileSize();
  auto fresh = PlaceModifiedBlob(db.io, damaged, std::string(20, 'f'));
  EXPECT_EQ(fresh.Offset, end);
  EXPECT_EQ(fresh.AllocSize, 64);
  EXPECT_EQ(db.Bytes().substr(0, 3821), prologue);
  // The second record's blob is untouched by all of it.
  EXPECT_EQ(db.Bytes().substr(size_t(d2.Offset), 100), std::string(100, 'b'));
}

TEST(KelpDBPlacement, SampleFileReadsBack) {
  TMemoryStream stream;
  testing::LoadBytes(stream, testing::SampleDatabaseBytes());
  std::string name = RegisterMemoryDBStream(&stream);
  TKelpDBFileIO io(nullptr, mtMemory);
  io.Open(name, mtMemory, false);
  TKelpTableHeader h;
  io.ReadTableHeader(0, h);
  EXPECT_EQ(h.RecordCount, 3);
  EXPECT_EQ(h.LastAutoInc, 3);
  ASSERT_EQ(h.Indexes.size(), 2u);
  TIntegerAry chunks;
  TIndexTabItems items;
  // Index 1 is ByName; the sample appends alpha, beta, gamma in that order, each linked last, so
  // the chain runs 0, 1, 2 and ends with -1.
  io.LoadIndexTab(h, 1, chunks, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Next, 1);
  EXPECT_EQ(items[2].Next, -1);
  TRecordTabItems records;
  io.LoadRecordTab(h, records, chunks);
  TMemoryStream memo;
  // Item 1 is five bytes past item 0; the memo descriptor sits after the 4-byte ID and the 11-byte
  // name, and record 2 holds 100 times 'b'.
  io.ReadFieldData(memo, chunks[0] + 4 + 5, false, false, true, 0, 4 + 11);
  EXPECT_EQ(testing::BytesOf(memo), std::string(100, 'b'));
  TMemoryStream text;
  // Record 1's name, read at its full 11 bytes with the zero padding.
  io.ReadFieldData(text, chunks[0] + 4, false, false, false, 11, 4);
  EXPECT_EQ(testing::BytesOf(text), std::string("alpha\0\0\0\0\0\0", 11));
  io.Close();
  UnregisterMemoryDBStream(name);
}

}  // namespace
}  // namespace quillo
