// Where the table writer puts records, chunks and blob areas, read back from
// the file's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/support/KelpDBSampleFiles.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

using namespace kelpdb;
using testing::Row;

// A memory database that unregisters itself, with one table open for writing.
struct MemoryDB {
  // Declared before name and io, so it is built first and destroyed last; name is registered from
  // its address.
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  TKelpDBFileIO io{nullptr, mtMemory};
  std::unique_ptr<TKelpTableIO> table;
  // Creates the database on the registered stream and opens it; a test then calls Create before
  // Append or ReadRecordTab, which use the table.
  MemoryDB() {
    EXPECT_TRUE(io.CreateDatabase(name, {}));
    io.Open(name, mtMemory, false);
  }
  // The table is released before io closes, and the stream is unregistered only after Close, while
  // the stream member still exists.
  ~MemoryDB() {
    table.reset();
    io.Close();
    UnregisterMemoryDBStream(name);
  }
  // Creates the table in the file, then opens a table I/O object on it; a second call would
  // replace the earlier object.
  TKelpTableIO& Create(const std::string& tableName, const std::vector<TKelpFieldDesc>& fields) {
    EXPECT_TRUE(io.CreateTable(tableName, fields));
    table = std::make_unique<TKelpTableIO>(io);
    table->SetTableName(tableName);
    table->Open();
    return *table;
  }
  // Appends and answers where the record went.
  int32_t Append(Row& row) {
    table->AppendRecord(row.Buffers(), false);
    const auto& physical = table->IndexList(0);
    return physical[physical.Count() - 1].RecordOffset;
  }
  std::string Bytes() { return testing::BytesOf(stream); }
  // The header, record-tab items and chunk offsets of table 0 as stored.
  struct RecordTab {
    TKelpTableHeader header;
    TRecordTabItems items;
    TIntegerAry chunks;
  };
  // LoadRecordTab starts from the header, so ReadTableHeader must run first.
  RecordTab ReadRecordTab() {
    RecordTab t;
    io.ReadTableHeader(0, t.header);
    io.LoadRecordTab(t.header, t.items, t.chunks);
    return t;
  }
};

// In an AutoInc-only table, the first append puts a record-tab chunk at chunkAt, the record 5124
// bytes after it, and index 0's tab right after the 4-byte record.
TEST(KelpTableIOLayout, FirstAppendOfAutoIncOnlyTable) {
  MemoryDB db;
  auto& t = db.Create("Seq", {{"ID", ftAutoInc, 0, 0}});
  Row row(t);
  int32_t recordOffset = db.Append(row);

  const int64_t headerAt = 3821, chunkAt = headerAt + 6693;
  // The file ends at chunkAt + 5124 (the record's offset) + 4 (its AutoInc value) + 8196.
  ASSERT_EQ(int64_t(db.Bytes().size()), chunkAt + 5124 + 4 + 8196);
  EXPECT_EQ(recordOffset, chunkAt + 5124);
  const std::string bytes = db.Bytes();
  const char* b = bytes.data();
  EXPECT_EQ(GetLE32(b + chunkAt), 0u);                          // last chunk
  EXPECT_EQ(GetLE32(b + chunkAt + 4), uint32_t(recordOffset));  // item 0
  EXPECT_EQ(b[chunkAt + 8], 0);                                 // live
  // The first AutoInc value handed out is 1.
  EXPECT_EQ(GetLE32(b + recordOffset), 1u);
  TKelpTableHeader h;
  db.io.ReadTableHeader(0, h);
  EXPECT_EQ(h.FirstChunk, chunkAt);
  EXPECT_EQ(h.RecordCount, 1);
  EXPECT_EQ(h.LastAutoInc, 1);
  EXPECT_EQ(h.Indexes[0].TabOffset, recordOffset + 4);  // the last chunk of the file
}

// 1024 appends fill one chunk, and the 1025th starts a second chunk linked from the first.
// Deleting through its tab item then sets the item's flag.
TEST(KelpTableIOLayout, RecordTabChunksChainEvery1024Records) {
  MemoryDB db;
  auto& t = db.Create("N", {{"V", ftInteger, 0, 0}});
  Row row(t);
  for (int i = 0; i < 1025; ++i) {
    row.Set<int32_t>(0, i);
    int32_t at = db.Append(row);
    if (i == 1024) {
      // The 1025th record comes right after a new chunk, linked from the first.
      const auto tab = db.ReadRecordTab();
      ASSERT_EQ(tab.chunks.size(), 2u);
      EXPECT_EQ(at, tab.chunks[1] + 5124);
      // At this point the 4-byte record ends the file.
      EXPECT_EQ(int64_t(db.Bytes().size()), at + 4);
    }
  }
  auto [h, items, chunks] = db.ReadRecordTab();
  ASSERT_EQ(chunks.size(), 2u);
  const std::string bytes = db.Bytes();
  // The first word of a chunk holds the offset of the next chunk, where the last chunk holds 0.
  EXPECT_EQ(GetLE32(bytes.data() + chunks[0]), uint32_t(chunks[1]));
  ASSERT_EQ(items.size(), 1025u);
  EXPECT_EQ(GetLE32(bytes.data() + items[1024].Offset), 1024u);
  EXPECT_EQ(GetLE32(bytes.data() + items[1023].Offset), 1023u);

  // RecordTabItemPos takes the chunk list to find item 1024, the first item of the second chunk.
  db.io.MarkRecordDeleted(RecordTabItemPos(chunks, 1024));
  // Reloaded so the flag is read from the file, not from the earlier lists.
  db.io.LoadRecordTab(h, items, chunks);
  EXPECT_EQ(items[1024].Deleted, 1);
  db.io.ReadTableHeader(0, h);
  EXPECT_EQ(h.RecordCount, 1025);  // deletion keeps the count
}

// Each case checks the stored size, the allocated area and the area placed 20 bytes past the
// descriptor. It then reads the blob back by record offset and by tab item. 63 bytes take 64, 64
// bytes take 128, and the empty blob takes 64.
TEST(KelpTableIOLayout, BlobAreasAndTheirReading) {
  MemoryDB db;
  auto& t = db.Create("B", {{"M", ftMemo, 0, 0}});
  struct Case { std::string coded; int32_t allocated; };
  for (const Case& c : std::vector<Case>{{std::string(63, 'x'), 64}, {std::string(64, 'y'), 128}, {"", 64}}) {
    Row row(t);
    row.SetBlob(0, c.coded);
    int64_t before = db.io.FileSize();
    int32_t at = db.Append(row);
    // Bytes() returns a temporary string, which is decoded within the same expression, before it
    // goes away.
    auto d = DecodeBlobDescriptor(reinterpret_cast<const uint8_t*>(db.Bytes().data()) + at);
    EXPECT_EQ(d.StoredSize, int32_t(c.coded.size()));
    EXPECT_EQ(d.AllocSize, c.allocated);
    EXPECT_EQ(d.Offset, at + 20);
    EXPECT_EQ(db.io.FileSize(), d.Offset + c.allocated);  // area written fresh is filled exactly
    EXPECT_GT(db.io.FileSize(), before);
    TMemoryStream back;
    db.io.ReadBlobData(back, at, {.IsBlob = true});
    EXPECT_EQ(testing::BytesOf(back), c.coded);
    const auto tab = db.ReadRecordTab();
    // The last record's tab item, found through the freshly loaded chunk list.
    db.io.ReadFieldData(back, RecordTabItemPos(tab.chunks, tab.header.RecordCount - 1), 0, {.IsBlob = true});
    EXPECT_EQ(testing::BytesOf(back), c.coded);
  }
}

// Two 100-byte memos each get a 128-byte area, so the second record starts right after the first
// one's area, at at1 + 20 + 128.
TEST(KelpTableIOLayout, ModifiedBlobPlacement) {
  MemoryDB db;
  auto& t = db.Create("B", {{"M", ftMemo, 0, 0}});
  Row first(t), second(t);
  first.SetBlob(0, std::string(100, 'a'));
  second.SetBlob(0, std::string(100, 'b'));
  const int32_t at1 = db.Append(first);
  db.Append(second);
  auto descriptor = [&](int32_t at) {
    return DecodeBlobDescriptor(reinterpret_cast<const uint8_t*>(db.Bytes().data()) + at);
  };
  auto d1 = descriptor(at1);
  const auto d2 = descriptor(at1 + 20 + 128);
  // Kept to check that no modify rewrites the first 3821 bytes of the file.
  const std::string prologue = db.Bytes().substr(0, 3821);
  auto modify = [&](const std::string& memo) {
    Row row(t);
    row.SetBlob(0, memo);
    // Physical position 0 is the first record, so each call rewrites the memo at at1.
    t.ModifyRecord(row.Buffers(), 0, false);
    return descriptor(at1);
  };

  // 50 bytes fit the existing 128-byte area, which keeps its offset and size.
  auto shrunk = modify(std::string(50, 'c'));
  EXPECT_EQ(shrunk.Offset, d1.Offset);
  EXPECT_EQ(shrunk.AllocSize, 128);

  int64_t end = db.io.FileSize();
  // 200 bytes do not fit 128, so a 256-byte area is appended at the old file end and the file
  // grows by exactly that much.
  auto moved = modify(std::string(200, 'd'));
  EXPECT_EQ(moved.Offset, end);
  EXPECT_EQ(moved.AllocSize, 256);
  EXPECT_EQ(db.io.FileSize(), end + 256);

  // An area that ends the file grows in place.
  auto grown = modify(std::string(300, 'e'));
  EXPECT_EQ(grown.Offset, moved.Offset);
  // 300 bytes take 320, at the same offset.
  EXPECT_EQ(grown.AllocSize, 320);
  EXPECT_EQ(db.io.FileSize(), moved.Offset + 320);
  EXPECT_EQ(db.Bytes().substr(0, 3821), prologue);
  // The second record's blob is untouched by all of it.
  EXPECT_EQ(db.Bytes().substr(size_t(d2.Offset), 100), std::string(100, 'b'));
}

// The sample is loaded without the MemoryDB helper, so it is opened, closed and unregistered by
// hand.
TEST(KelpTableIOLayout, SampleFileReadsBack) {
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
  // chunks is reused here, and LoadRecordTab below refills it with the record tab's chunks, which
  // the field reads rely on.
  io.LoadIndexTab(h, 1, chunks, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Next, 1);
  EXPECT_EQ(items[2].Next, -1);
  TRecordTabItems records;
  io.LoadRecordTab(h, records, chunks);
  TMemoryStream memo;
  // Record-tab items are 5 bytes (a 4-byte offset and a flag byte, as the first test reads them),
  // so chunks[0] + 4 + 5 is item 1. Field offset 4 + 11 skips a 4-byte field and the 11-byte text.
  io.ReadFieldData(memo, chunks[0] + 4 + 5, 4 + 11, {.IsBlob = true});
  EXPECT_EQ(testing::BytesOf(memo), std::string(100, 'b'));
  TMemoryStream text;
  // Item 0's 11-byte text field sits at offset 4 and is zero-padded after "alpha".
  io.ReadFieldData(text, chunks[0] + 4, 4, {.Size = 11});
  EXPECT_EQ(testing::BytesOf(text), std::string("alpha\0\0\0\0\0\0", 11));
  io.Close();
  UnregisterMemoryDBStream(name);
}

}  // namespace
}  // namespace quillo
