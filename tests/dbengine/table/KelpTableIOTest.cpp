// Appends, modifications, deletions and key order of the table I/O, checked
// in the stored file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"
#include "support/FaultStream.h"

namespace quillo::testing {
namespace {

// A database file with one table, opened through a table I/O object.
struct TableFixture {
  TempFolder dir;
  std::string file;
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table;

  TableFixture(const std::vector<TKelpFieldDesc>& fields, const std::vector<IndexSpec>& indexes,
               DbKind kind = {}) {
    file = CreateDatabase(dir / "t.kdb", kind);
    io = OpenDatabase(file);
    CreateTable(*io, "T", fields, indexes);
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("T");
    table->Open();
  }
  // The table as a fresh load of the file sees it.
  std::unique_ptr<TKelpTableIO> Reloaded(std::unique_ptr<TKelpDBFileIO>& holder) {
    holder = OpenDatabase(file);
    auto t = std::make_unique<TKelpTableIO>(*holder);
    t->SetTableName("T");
    t->Open();
    return t;
  }
  int32_t ReadInt(int64_t pos) {
    uint8_t b[4];
    io->ReadBuffer(b, pos, 4);
    return int32_t(GetLE32(b));
  }
  TBlobDescriptor Descriptor(int32_t physPos, int fieldNo) {
    uint8_t slot[kelpdb::kBlobDescriptorSize];
    io->ReadBuffer(slot, table->IndexList(0)[physPos].RecordOffset + table->FieldOffsets()[std::size_t(fieldNo)],
                   sizeof slot);
    return DecodeBlobDescriptor(slot);
  }
};

TEST(KelpTableIO, AutoIncValues) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"N", ftInteger, 0, 0}}, {});
  struct Case {
    int32_t given, stored, last;
  };
  for (Case c : {Case{0, 1, 1}, Case{7, 7, 7}, Case{50, 50, 50}, Case{0, 51, 51}, Case{3, 3, 51}}) {
    Row row(*t.table);
    row.Set<int32_t>(0, c.given);
    t.table->AppendRecord(row.Buffers(), false);
    EXPECT_EQ(row.Get<int32_t>(0), c.stored) << c.given;  // written back into the buffer
    EXPECT_EQ(t.table->Header().LastAutoInc, c.last);
  }
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(again->Header().LastAutoInc, 51);
  EXPECT_EQ(RecordNos(again->IndexList(1)), (std::vector<int32_t>{0, 4, 1, 2, 3}));
}

TEST(KelpTableIO, UniqueKeyRefusedBeforeAnythingIsWritten) {
  TableFixture t({{"Code", ftInteger, 0, 0}, {"Name", ftString, 10, 0}}, {{"U", tiUnique, {"Code", "Name"}}});
  auto append = [&](int32_t code, const std::string& name) {
    Row row(*t.table);
    row.Set<int32_t>(0, code);
    row.SetText(1, name);
    return ErrorOf([&] { t.table->AppendRecord(row.Buffers(), false); });
  };
  EXPECT_EQ(append(12, "ab"), "");
  EXPECT_EQ(append(12, "cd"), "");
  std::string before = ReadFile(t.file);
  EXPECT_EQ(append(12, "ab"), "Invalid unique field value '12,ab'");
  EXPECT_EQ(ReadFile(t.file), before);

  // A modification may keep its own key but not take another record's.
  auto modify = [&](int32_t pos, int32_t code, const std::string& name) {
    Row row(*t.table);
    row.Set<int32_t>(0, code);
    row.SetText(1, name);
    return ErrorOf([&] { t.table->ModifyRecord(row.Buffers(), pos, false); });
  };
  EXPECT_EQ(modify(0, 12, "ab"), "");
  EXPECT_EQ(modify(0, 12, "cd"), "Invalid unique field value '12,cd'");
  EXPECT_EQ(ReadFile(t.file).size(), before.size());
}

TEST(KelpTableIO, CaseInsensitiveKeysIgnoreCaseOnly) {
  TableFixture t({{"S", ftString, 10, 0}}, {{"U", tiUnique | tiCaseInsensitive, {"S"}}});
  auto append = [&](const std::string& s) {
    Row row(*t.table);
    row.SetText(0, s);
    return ErrorOf([&] { t.table->AppendRecord(row.Buffers(), false); });
  };
  EXPECT_EQ(append("abc"), "");
  EXPECT_EQ(append("ＡＢＣ"), "");  // full-width: another key
  EXPECT_EQ(append("ABC"), "Invalid unique field value 'ABC'");
  EXPECT_EQ(append("ａｂｃ"), "Invalid unique field value 'ａｂｃ'");
}

TEST(KelpTableIO, TimeKeysLessThanASecondApartAreEqual) {
  // DateTime: day number x 86 400 000 + milliseconds; Time: milliseconds.
  const double noon = 734624.0 * 86400000 + 12 * 3600000;
  TableFixture t({{"DT", ftDateTime, 0, 0}, {"T", ftTime, 0, 0}},
                 {{"U", tiUnique, {"DT"}}, {"ByT", 0, {"T"}}});
  auto append = [&](double dt, int32_t time) {
    Row row(*t.table);
    row.Set<double>(0, dt);
    row.Set<int32_t>(1, time);
    return ErrorOf([&] { t.table->AppendRecord(row.Buffers(), false); });
  };
  const int32_t ten = 10 * 3600000;
  EXPECT_EQ(append(noon, ten), "");
  for (double near : {noon + 500, noon + 999, noon - 999})
    EXPECT_EQ(append(near, 0).rfind("Invalid unique field value '", 0), 0u) << near - noon;
  EXPECT_EQ(append(noon + 1000, ten + 2000), "");
  EXPECT_EQ(append(noon - 1000, ten - 500), "");
  // 09:59:59.5 equals 10:00:00, so it goes after it in the Time index,
  // though it is the smaller time.
  EXPECT_EQ(RecordNos(t.table->IndexList(2)), (std::vector<int32_t>{0, 2, 1}));
  std::unique_ptr<TKelpDBFileIO> io2;
  EXPECT_EQ(RecordNos(t.Reloaded(io2)->IndexList(2)), (std::vector<int32_t>{0, 2, 1}));

  // Searches meet the same equality.
  for (auto [delta, equal] : {std::pair{999.0, true}, {-999.0, true}, {1000.0, false}}) {
    Row key(*t.table);
    key.Set<double>(0, noon + 1000 + delta);
    int compare = -2;
    t.table->SearchIndex(key.Buffers(), t.table->IndexList(1), false, 0, compare, 0);
    EXPECT_EQ(compare == 0, equal) << delta;
  }
  const int32_t a = ten, b = ten + 999, c = ten + 1000;
  const TKelpPlainValue va{reinterpret_cast<const uint8_t*>(&a), 4}, vb{reinterpret_cast<const uint8_t*>(&b), 4},
      vc{reinterpret_cast<const uint8_t*>(&c), 4};
  EXPECT_EQ(CompareFieldValue(va, vb, ftTime, false, false), 0);
  EXPECT_EQ(CompareFieldValue(va, vc, ftTime, false, false), -1);
}

TEST(KelpTableIO, DescendingOrderHeadAndDeletedHead) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Down", tiDescending, {"N"}}});
  for (int32_t n : {5, 9, 1, 7}) {
    Row row(*t.table);
    row.Set<int32_t>(0, n);
    t.table->AppendRecord(row.Buffers(), false);
  }
  EXPECT_EQ(RecordNos(t.table->IndexList(1)), (std::vector<int32_t>{1, 3, 0, 2}));
  EXPECT_EQ(t.table->Header().Indexes[0].Head, 1);

  t.table->DeleteRecord(1, false);  // the largest key, the chain's head
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(RecordNos(again->IndexList(1)), (std::vector<int32_t>{3, 0, 2}));
  EXPECT_EQ(again->Header().Indexes[0].Head, 1);  // the chain still starts at the deleted record
  EXPECT_EQ(again->Header().RecordCount, 4);
}

// A damaged chain that comes back to a record it passed ends there, wherever
// the loop closes; the records before it load in chain order.
TEST(KelpTableIO, AChainThatRepeatsARecordEndsAtTheRepeat) {
  struct Case {
    int32_t record, next;
    std::vector<int32_t> loaded;
  };
  for (const Case& c : {Case{-1, 0, {0, 1, 2, 3, 4}}, Case{3, 1, {0, 1, 2, 3}}, Case{4, 4, {0, 1, 2, 3, 4}},
                        Case{0, 0, {0}}, Case{2, 0, {0, 1, 2}}}) {
    TableFixture t({{"N", ftInteger, 0, 0}}, {{"Up", 0, {"N"}}});
    for (int32_t n = 1; n <= 5; ++n) {
      Row row(*t.table);
      row.Set<int32_t>(0, n);
      t.table->AppendRecord(row.Buffers(), false);
    }
    if (c.record >= 0) {
      uint8_t link[4];
      PutLE32(link, uint32_t(c.next));
      t.io->WriteBuffer(link,
                        int64_t(t.table->Header().Indexes[0].TabOffset) + kelpdb::kChunkItemsRel +
                            c.record * kelpdb::kIndexTabItemSize + kelpdb::kIndexTabNextRel,
                        4);
    }
    std::unique_ptr<TKelpDBFileIO> io2;
    auto again = t.Reloaded(io2);
    EXPECT_EQ(RecordNos(again->IndexList(1)), c.loaded) << c.record << " -> " << c.next;
    // Walked as it is read, the list promised every live record: it ends at
    // the repeat all the same, and from then on counts what it holds.
    std::unique_ptr<TKelpDBFileIO> io3 = OpenDatabase(t.file);
    TKelpTableIO shown(*io3);
    shown.SetTableName("T");
    shown.OpenShowing("Up");
    const TKelpIndexList copy = shown.IndexList(1);
    EXPECT_EQ(copy[0].RecordNo, 0);
    EXPECT_EQ(RecordNos(copy), c.loaded) << c.record << " -> " << c.next;
    EXPECT_EQ(copy.Count(), int32_t(c.loaded.size()));
  }
}

// The shown index's list is walked as datasets read it. Copies taken before a
// write, or still held when the table closes, get the order the load read,
// whole; the table's own list follows the write.
TEST(KelpTableIO, AShownListReadLaterHoldsTheOrderOfItsLoad) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Up", 0, {"N"}}});
  const int32_t records = kelpdb::kChunkItems + 300;  // two chunks, several fill runs
  std::vector<int32_t> values(static_cast<std::size_t>(records));
  for (int32_t n = 0; n < records; ++n) values[std::size_t(n)] = int32_t((int64_t(n) * 7919) % records);
  for (int32_t v : values) {
    Row row(*t.table);
    row.Set<int32_t>(0, v);
    t.table->AppendRecord(row.Buffers(), false);
  }
  std::vector<int32_t> byValue(static_cast<std::size_t>(records));  // record numbers in key order
  for (int32_t n = 0; n < records; ++n) byValue[std::size_t(values[std::size_t(n)])] = n;

  std::unique_ptr<TKelpDBFileIO> io2 = OpenDatabase(t.file);
  TKelpTableIO shown(*io2);
  shown.SetTableName("T");
  shown.OpenShowing("Up");
  const TKelpIndexList before = shown.IndexList(1);
  EXPECT_EQ(before.Count(), records);
  EXPECT_EQ(before[1].RecordNo, byValue[1]);
  // A delete late in the order: the copy still holds it, the table not.
  const int32_t gone = byValue[std::size_t(records - 5)];
  shown.DeleteRecord(shown.IndexList(0).PosOfRecord(gone), false);
  EXPECT_EQ(RecordNos(before), byValue);
  std::vector<int32_t> after = byValue;
  after.erase(after.begin() + (records - 5));
  EXPECT_EQ(RecordNos(shown.IndexList(1)), after);

  shown.Close();

  // A copy that outlives the table I/O it came from.
  auto last = std::make_unique<TKelpTableIO>(*io2);
  last->SetTableName("T");
  last->OpenShowing("Up");
  const TKelpIndexList held = last->IndexList(1);
  EXPECT_EQ(held.Count(), records - 1);
  EXPECT_EQ(held[0].RecordNo, byValue[0]);
  last.reset();
  std::vector<std::vector<int32_t>> churn(64, std::vector<int32_t>(std::size_t(records), -7));  // reuses freed memory
  EXPECT_EQ(RecordNos(held), after);
}

// Opening for a dataset loads the shown index's chain with the table: a
// damaged chain fails that open and leaves the table closed, so the next open
// starts afresh, and the table still opens in another order.
TEST(KelpTableIO, OpeningOnADamagedChainFailsAndLeavesTheTableClosed) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Up", 0, {"N"}}});
  const int32_t records = kelpdb::kChunkItems + 10;  // two chunks in every tab
  for (int32_t n = 0; n < records; ++n) {
    Row row(*t.table);
    row.Set<int32_t>(0, n);
    t.table->AppendRecord(row.Buffers(), false);
  }
  uint8_t link[4];
  PutLE32(link, 7);  // the first chunk's link to the second, into the prologue
  t.io->WriteBuffer(link, t.table->Header().Indexes[0].TabOffset, 4);

  std::unique_ptr<TKelpDBFileIO> io2 = OpenDatabase(t.file);
  TKelpTableIO again(*io2);
  again.SetTableName("T");
  EXPECT_ANY_THROW(again.OpenShowing("up"));
  EXPECT_FALSE(again.IsOpen());
  EXPECT_ANY_THROW(again.OpenShowing("Up"));
  again.OpenShowing("");  // no primary index: record order
  EXPECT_EQ(again.OpenCount(), 1);
  EXPECT_EQ(again.IndexList(0).Count(), records);
  EXPECT_ANY_THROW(again.IndexList(1));
}

// Opening for a dataset reads the record tab and the shown index's tab side
// by side, a pair of chunks in one read where they lie close. Large memos
// put some pairs far apart: the tabs and the order are those a plain load
// reads, in every group of chunks.
TEST(KelpTableIO, OpeningShowingAnIndexReadsWhatALoadReads) {
  TableFixture t({{"N", ftInteger, 0, 0}, {"V", ftMemo, 0, 0}}, {{"Down", tiDescending, {"N"}}});
  const int32_t records = 2 * kelpdb::kChunkItems + 7;  // three groups of chunks
  for (int32_t n = 0; n < records; ++n) {
    Row row(*t.table);
    row.Set<int32_t>(0, (n * 389) % records);
    // The memo at a group's first record lies between its record-tab chunk
    // and its index-tab chunks.
    if (n % kelpdb::kChunkItems == 0 && n > 0) row.SetBlob(1, std::string(std::size_t(70000 + n), 'v'));
    t.table->AppendRecord(row.Buffers(), false);
  }
  std::unique_ptr<TKelpDBFileIO> io2;
  auto loaded = t.Reloaded(io2);
  std::unique_ptr<TKelpDBFileIO> io3 = OpenDatabase(t.file);
  TKelpTableIO shown(*io3);
  shown.SetTableName("T");
  shown.OpenShowing("Down");
  EXPECT_EQ(shown.IndexList(0).ToVector(), loaded->IndexList(0).ToVector());
  EXPECT_EQ(shown.IndexList(1).ToVector(), loaded->IndexList(1).ToVector());
  EXPECT_EQ(shown.IndexList(1).Count(), records);
  // The links came too: a write relinks from them.
  Row row(*t.table);
  row.Set<int32_t>(0, records + 1);
  shown.AppendRecord(row.Buffers(), false);
  std::unique_ptr<TKelpDBFileIO> io4;
  auto again = t.Reloaded(io4);
  EXPECT_EQ(RecordNos(again->IndexList(1)).front(), records);
  EXPECT_EQ(again->IndexList(1).ToVector(), shown.IndexList(1).ToVector());
}

TEST(KelpTableIO, ModifyMovesRecordAndRelinksChain) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Up", 0, {"N"}}});
  for (int32_t n : {1, 2, 3, 4}) {
    Row row(*t.table);
    row.Set<int32_t>(0, n);
    t.table->AppendRecord(row.Buffers(), false);
  }
  const int32_t offset = t.table->IndexList(0)[0].RecordOffset;
  Row row(*t.table);
  row.Set<int32_t>(0, 10);
  EventLog log;
  t.table->ModifyRecord(row.Buffers(), 0, false, &log);
  EXPECT_EQ(log.Moved, (std::vector<std::vector<int>>{{0, 0, 4}}));
  EXPECT_EQ(RecordNos(t.table->IndexList(1)), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(t.table->Header().Indexes[0].Head, 1);
  EXPECT_EQ(t.table->IndexList(0)[0].RecordOffset, offset);
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(RecordNos(again->IndexList(1)), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(again->IndexList(0)[0].RecordOffset, offset);
}

TEST(KelpTableIO, AppendEventsGiveEveryListPosition) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"N", ftInteger, 0, 0}}, {{"Down", tiDescending, {"N"}}});
  EventLog log;
  for (int32_t n : {3, 8}) {
    Row row(*t.table);
    row.Set<int32_t>(1, n);
    t.table->AppendRecord(row.Buffers(), false, &log);
  }
  EXPECT_EQ(log.Appended, (std::vector<std::vector<int>>{{-1, -1, 0}, {0, 0, 0}, {1, 0, 0},  //
                                                         {-1, -1, 1}, {0, 1, 1}, {1, 0, 1}}));
}

TEST(KelpTableIO, BlobAreasGrowAtTheEndAndShrinkInPlace) {
  TableFixture t({{"N", ftInteger, 0, 0}, {"B", ftBlob, 0, 0}}, {});
  for (int i = 0; i < 2; ++i) {
    Row row(*t.table);
    row.SetBlob(1, std::string(100, char('a' + i)));
    t.table->AppendRecord(row.Buffers(), false);
  }
  const TBlobDescriptor first = t.Descriptor(0, 1);
  EXPECT_EQ(first.AllocSize, 128);

  struct Case {
    int32_t pos, size;
    bool moves;
    int32_t alloc;
  };
  for (Case c : {Case{0, 200, true, 256}, Case{1, 50, false, 128}}) {
    const TBlobDescriptor old = t.Descriptor(c.pos, 1);
    const int64_t end = t.io->FileSize();
    Row row(*t.table);
    row.SetBlob(1, std::string(std::size_t(c.size), 'z'));
    t.table->ModifyRecord(row.Buffers(), c.pos, false);
    const TBlobDescriptor now = t.Descriptor(c.pos, 1);
    EXPECT_EQ(now.Offset, c.moves ? end : old.Offset) << c.size;
    EXPECT_EQ(now.StoredSize, c.size);
    EXPECT_EQ(now.AllocSize, c.alloc);
    Row back(*t.table);
    t.table->ReadRecord(back.Buffers(), t.table->IndexList(0), c.pos);
    EXPECT_EQ(back.Blob(1), std::string(std::size_t(c.size), 'z'));
    TMemoryStream field;
    t.table->ReadFieldData(field, c.pos, 1);  // by record number, straight from the file
    EXPECT_EQ(field.ReadAll(), std::string(std::size_t(c.size), 'z'));
  }
}

TEST(KelpTableIO, EmptyTableStartsAgainAtRecordZero) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}}, {});
  for (int i = 0; i < 3; ++i) {
    Row row(*t.table);
    t.table->AppendRecord(row.Buffers(), false);
  }
  t.table->EmptyTable();
  EXPECT_EQ(t.table->IndexList(0).Count(), 0);
  const int64_t end = t.io->FileSize();
  Row row(*t.table);
  t.table->AppendRecord(row.Buffers(), false);
  EXPECT_EQ(row.Get<int32_t>(0), 1);
  EXPECT_EQ(t.table->IndexList(0)[0].RecordNo, 0);
  EXPECT_EQ(t.table->Header().FirstChunk, end);
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(RecordNos(again->IndexList(0)), std::vector<int32_t>{0});
  EXPECT_EQ(RecordNos(again->IndexList(1)), std::vector<int32_t>{0});
}

TEST(KelpTableIO, RecordTabChunkAfter1024Records) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Down", tiDescending, {"N"}}});
  for (int32_t n = 0; n < 1025; ++n) {
    Row row(*t.table);
    row.Set<int32_t>(0, n % 7);
    t.table->AppendRecord(row.Buffers(), false);
  }
  const int32_t recordOffset = t.table->IndexList(0)[1024].RecordOffset;
  EXPECT_EQ(t.ReadInt(t.table->Header().FirstChunk), recordOffset - kelpdb::kRecordTabChunkSize);
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(RecordNos(again->IndexList(1)), RecordNos(t.table->IndexList(1)));
  EXPECT_EQ(again->IndexList(0).Count(), 1025);
}

TEST(KelpTableIO, ModifyWithAutoIncZeroKeepsTheStoredValue) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"N", ftInteger, 0, 0}}, {{"ByID", tiUnique, {"ID"}}});
  for (int i = 0; i < 3; ++i) {
    Row row(*t.table);
    t.table->AppendRecord(row.Buffers(), false);
  }
  Row row(*t.table);
  row.Set<int32_t>(0, 0);
  row.Set<int32_t>(1, 5);
  EXPECT_EQ(ErrorOf([&] { t.table->ModifyRecord(row.Buffers(), 1, false); }), "");
  EXPECT_EQ(row.Get<int32_t>(0), 2);
  EXPECT_EQ(RecordNos(t.table->IndexList(2)), (std::vector<int32_t>{0, 1, 2}));
  Row back(*t.table);
  t.table->ReadRecord(back.Buffers(), t.table->IndexList(0), 1);
  EXPECT_EQ(back.Get<int32_t>(0), 2);
  EXPECT_EQ(back.Get<int32_t>(1), 5);
}

TEST(KelpTableIO, TextSlotsAreCutAtACharacterAndPaddedWithNul) {
  for (DbKind kind : {DbKind{false}, DbKind{true}}) {
    TableFixture t({{"S", ftString, 10, 0}}, {}, kind);
    Row row(*t.table);
    row.SetText(0, "abcdefghij");
    t.table->AppendRecord(row.Buffers(), false);
    struct Case {
      std::string given, stored;
    };
    for (const Case& c : {Case{"ab", "ab"}, Case{"abcdefghi张", "abcdefghi"}, Case{"张三李四王五", "张三李四王"}}) {
      Row m(*t.table);
      m.SetText(0, c.given);
      t.table->ModifyRecord(m.Buffers(), 0, false);
      std::vector<uint8_t> slot(11);
      t.io->ReadBuffer(slot.data(), t.table->IndexList(0)[0].RecordOffset, slot.size());
      t.io->DecodeBuffer(slot.data(), slot.data(), t.table->ShouldEncrypt(0), 11);
      std::string gbk = Utf8ToGbk(c.stored);
      gbk.resize(11, '\0');
      EXPECT_EQ(std::string(slot.begin(), slot.end()), gbk) << c.given;
    }
  }
}

TEST(KelpTableIO, UnsetFieldsOfAnEncryptedTableAreCodedZeros) {
  TableFixture t({{"A", ftInteger, 0, 0}, {"B", ftInteger, 0, 0}, {"M", ftMemo, 0, 0}}, {}, DbKind{true});
  Row row(*t.table);
  row.Set<int32_t>(0, 9);
  row.SetActive(1, false);
  row.SetActive(2, false);
  t.table->AppendRecord(row.Buffers(), false);
  uint8_t slot[4];
  t.io->ReadBuffer(slot, t.table->IndexList(0)[0].RecordOffset + 4, 4);
  EXPECT_NE(GetLE32(slot), 0u);  // coded, not raw zero bytes
  Row back(*t.table);
  back.Set<int32_t>(1, 77);
  t.table->ReadRecord(back.Buffers(), t.table->IndexList(0), 0);
  EXPECT_EQ(back.Get<int32_t>(0), 9);
  EXPECT_EQ(back.Get<int32_t>(1), 0);
  EXPECT_EQ(back.Blob(2), "");
}

TEST(KelpTableIO, ModifyWritesBlobsThatWereNeverRead) {
  TableFixture t({{"N", ftInteger, 0, 0}, {"M", ftMemo, 0, 0}}, {}, DbKind{true});
  Row row(*t.table);
  row.SetBlob(1, "keep me");
  t.table->AppendRecord(row.Buffers(), false);
  row.SetBlob(1, "second");
  t.table->AppendRecord(row.Buffers(), false);
  Row edit(*t.table);
  t.table->ReadRecord(edit.Buffers(), t.table->IndexList(0), 0);
  EXPECT_FALSE(edit.BlobStream(1).Loaded());
  edit.Set<int32_t>(0, 4);
  const TBlobDescriptor before = t.Descriptor(0, 1);
  t.table->ModifyRecord(edit.Buffers(), 0, false);
  // The untouched blob keeps its area and bytes.
  EXPECT_EQ(t.Descriptor(0, 1).Offset, before.Offset);
  EXPECT_EQ(t.Descriptor(0, 1).StoredSize, before.StoredSize);
  // The same values given to another record carry the blob over.
  t.table->ModifyRecord(edit.Buffers(), 1, false);
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  for (int32_t pos : {0, 1}) {
    Row back(*again);
    again->ReadRecord(back.Buffers(), again->IndexList(0), pos);
    EXPECT_EQ(back.Blob(1), "keep me") << pos;
    EXPECT_EQ(back.Get<int32_t>(0), 4);
  }
}

TEST(KelpTableIO, SearchesStopAsDescribed) {
  TableFixture t({{"N", ftInteger, 0, 0}, {"S", ftString, 8, 0}}, {{"ByNS", tiCaseInsensitive, {"N", "S"}}});
  const std::vector<std::pair<int32_t, std::string>> rows = {{1, "a"}, {2, "ab"}, {2, "AB"}, {2, "abc"}, {2, "b"},
                                                             {3, "x"}, {2, "Ab"}};
  for (const auto& [n, s] : rows) {
    Row row(*t.table);
    row.Set<int32_t>(0, n);
    row.SetText(1, s);
    t.table->AppendRecord(row.Buffers(), false);
  }
  const auto& list = t.table->IndexList(1);
  ASSERT_EQ(RecordNos(list), (std::vector<int32_t>{0, 1, 2, 6, 3, 4, 5}));
  struct Case {
    int32_t n;
    std::string s;
    bool partial;
    int fieldCount;
    int mode;  // 0 SearchIndex, 1 first bound, 2 last bound
    int32_t pos;
    int compare;
  };
  for (const Case& c : {Case{2, "ab", false, 0, 0, 3, 0}, Case{2, "ab", false, 0, 1, 1, 0},
                        Case{2, "ab", false, 0, 2, 3, 0}, Case{2, "ab", true, 0, 2, 4, 0},
                        Case{2, "", false, 1, 1, 1, 0}, Case{2, "", false, 1, 2, 5, 0},
                        Case{0, "", false, 0, 0, 0, -1}, Case{9, "", false, 0, 1, 6, 1}}) {
    Row key(*t.table);
    key.Set<int32_t>(0, c.n);
    key.SetText(1, c.s);
    int compare = 9;
    int32_t pos = c.mode == 0 ? t.table->SearchIndex(key.Buffers(), list, c.partial, c.fieldCount, compare, 0)
                              : t.table->SearchIndexBound(key.Buffers(), list, c.partial, c.fieldCount, compare,
                                                          c.mode == 1, 0);
    EXPECT_EQ(pos, c.pos) << c.n << " " << c.s << " mode " << c.mode;
    EXPECT_EQ(compare, c.compare) << c.n << " " << c.s << " mode " << c.mode;
  }
  TKelpIndexList empty;
  Row key(*t.table);
  int compare = 9;
  EXPECT_EQ(t.table->SearchIndex(key.Buffers(), empty, false, 0, compare, 0), -1);
  EXPECT_EQ(compare, -2);
}

// A reader's search takes the keys of its last probes from one read of the
// records around them: the bounds of every key (equal keys spread over the
// file, texts of one and several blocks) are those of a plain count, on a
// fresh load and after modifies moved keys the cache held.
TEST(KelpTableIO, SearchBoundsOverManyRecordsMatchACount) {
  TableFixture t({{"N", ftInteger, 0, 0}, {"S", ftString, 24, 0}}, {{"ByNS", 0, {"N", "S"}}, {"ByS", 0, {"S"}}});
  constexpr int kRows = 600;
  auto textOf = [](int i) { return std::string(std::size_t(1 + i % 17), char('a' + i % 5)); };
  std::vector<std::pair<int32_t, std::string>> rows;
  for (int i = 0; i < kRows; ++i) {
    rows.push_back({int32_t((i * 7) % 150), textOf(i)});
    Row row(*t.table);
    row.Set<int32_t>(0, rows.back().first);
    row.SetText(1, rows.back().second);
    t.table->AppendRecord(row.Buffers(), false);
  }
  auto expectBounds = [&](TKelpTableIO& table, const char* when) {
    const auto& list = table.IndexList(1);
    for (int32_t n = -1; n <= 151; ++n) {
      int32_t below = 0, equal = 0;
      for (const auto& r : rows) below += r.first < n, equal += r.first == n;
      Row key(table);
      key.Set<int32_t>(0, n);
      int compare = 9;
      const int32_t first = table.SearchIndexBound(key.Buffers(), list, false, 1, compare, true, 0);
      if (equal == 0) {
        EXPECT_NE(compare, 0) << when << " " << n;
        continue;
      }
      EXPECT_EQ(compare, 0) << when << " " << n;
      EXPECT_EQ(first, below) << when << " " << n;
      const int32_t last = table.SearchIndexBound(key.Buffers(), list, false, 1, compare, false, 0);
      EXPECT_EQ(last, below + equal - 1) << when << " " << n;
    }
    const auto& byText = table.IndexList(2);
    for (int i = 0; i < 40; ++i) {
      const std::string s = textOf(i);
      int32_t below = 0, equal = 0;
      for (const auto& r : rows) below += r.second < s, equal += r.second == s;
      Row key(table);
      key.SetText(1, s);
      int compare = 9;
      EXPECT_EQ(table.SearchIndexBound(key.Buffers(), byText, false, 0, compare, true, 1), below) << when << " " << s;
      EXPECT_EQ(table.SearchIndexBound(key.Buffers(), byText, false, 0, compare, false, 1), below + equal - 1)
          << when << " " << s;
    }
  };
  std::unique_ptr<TKelpDBFileIO> holder;
  expectBounds(*t.Reloaded(holder), "fresh load");
  expectBounds(*t.table, "appender");
  for (int32_t recNo : {0, 17, 298, 599}) {
    rows[std::size_t(recNo)] = {int32_t(recNo % 3 == 0 ? 151 : -1), "zz"};
    Row row(*t.table);
    row.Set<int32_t>(0, rows[std::size_t(recNo)].first);
    row.SetText(1, "zz");
    t.table->ModifyRecord(row.Buffers(), t.table->IndexList(0).PosOfRecord(recNo), false);
  }
  expectBounds(*t.table, "after modifies");
}

TEST(KelpTableIO, PositionConversions) {
  TableFixture t({{"N", ftInteger, 0, 0}}, {{"Down", tiDescending, {"N"}}});
  for (int32_t n : {5, 9, 1}) {
    Row row(*t.table);
    row.Set<int32_t>(0, n);
    t.table->AppendRecord(row.Buffers(), false);
  }
  EXPECT_EQ(t.table->ConvertListPos(0, 0, -1), 1);
  EXPECT_EQ(t.table->ConvertListPos(-1, 2, 0), 2);
  EXPECT_EQ(t.table->ConvertListPos(0, 3, -1), -1);
  EXPECT_EQ(t.table->IndexPosToPhysical(0, 1), 0);
  EXPECT_EQ(t.table->ListPosToPhysical(t.table->IndexList(1), 0), 1);
  EXPECT_EQ(t.table->IndexPosToList(-1, 1, t.table->IndexList(1)), 0);
  EXPECT_EQ(t.table->GetPrimaryIndex(), -1);
}

// A memory database whose writes can fail and whose reads can be damaged.
struct MemoryTable {
  FaultStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table;
  ~MemoryTable() {
    table.reset();
    io.reset();
    UnregisterMemoryDBStream(name);
  }
  void Create(bool crc32) {
    TKelpDBFileIO creator(nullptr, mtMemory);
    ASSERT_TRUE(creator.CreateDatabase(name, {.CompressBlob = true,
                                              .CompressLevel = 1,
                                              .Encrypt = true,
                                              .EncryptAlgoName = "Gost",
                                              .Password = "pw",
                                              .CRC32 = crc32}));
    Open();
    CreateTable(*io, "T", {{"ID", ftAutoInc, 0, 0}, {"Name", ftString, 20, 0}, {"M", ftMemo, 0, 0}},
                {{"ByName", tiCaseInsensitive, {"Name"}}, {"Down", tiDescending, {"Name", "ID"}}});
    OpenTable();
  }
  void Open() {
    table.reset();
    io = std::make_unique<TKelpDBFileIO>(nullptr, mtMemory);
    io->Open(name, mtMemory, false);
    ASSERT_TRUE(io->CheckPassword("pw"));
  }
  void OpenTable() {
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("T");
    table->Open();
  }
  std::vector<std::vector<int32_t>> Lists() {
    std::vector<std::vector<int32_t>> out;
    for (int i = 0; i < table->ListCount(); ++i) out.push_back(RecordNos(table->IndexList(i)));
    return out;
  }
  void Append(const std::string& text, const std::string& memo) {
    Row row(*table);
    row.SetText(1, text);
    row.SetBlob(2, memo);
    table->AppendRecord(row.Buffers(), false);
  }
};

TEST(KelpTableIO, BlobWriteCheckGivesUpAfterThreeRetries) {
  MemoryTable m;
  m.Create(true);
  m.Append("ok", "verified");
  // Every read of the next blob area comes back damaged.
  const int64_t end = m.stream.Size();
  m.stream.damageFrom = end;
  m.stream.damageTo = end + 1000000;
  const int writesBefore = m.stream.writes;
  EXPECT_EQ(ErrorOf([&] { m.Append("bad", "never verified"); }), "Blob data verification failed");
  // The record-tab item, the record with its blob area behind it, then the
  // blob area three times more.
  EXPECT_EQ(m.stream.writes - writesBefore, 5);
  m.stream.damageFrom = m.stream.damageTo = -1;
  m.Open();
  m.OpenTable();
  EXPECT_EQ(m.Lists(), (std::vector<std::vector<int32_t>>{{0}, {0}, {0}, {0}}));
}

TEST(KelpTableIO, InterruptedWritesLeaveTheTableAsItWas) {
  MemoryTable reference;
  reference.Create(false);
  for (const char* name : {"delta", "alpha", "charlie", "bravo"}) reference.Append(name, name);
  const std::string snapshot(reinterpret_cast<const char*>(reference.stream.Memory()),
                             std::size_t(reference.stream.Size()));
  const auto before = reference.Lists();
  reference.Append("beta", "new");
  const auto after = reference.Lists();

  for (int failAt = 0;; ++failAt) {
    MemoryTable m;
    m.stream.WriteString(snapshot);
    m.Open();
    m.OpenTable();
    m.stream.failAt = m.stream.writes + failAt;
    std::string error = ErrorOf([&] { m.Append("beta", "new"); });
    if (error.empty()) break;  // failAt is past the last write
    EXPECT_EQ(error, "Stream write error");
    m.Open();  // a fresh load sees the table as it was
    m.OpenTable();
    EXPECT_EQ(m.Lists(), before) << "write " << failAt;
    m.Append("beta", "new");  // and the next append lands whole
    EXPECT_EQ(m.Lists(), after) << "write " << failAt;
    m.Open();
    m.OpenTable();
    EXPECT_EQ(m.Lists(), after) << "write " << failAt;
    Row back(*m.table);
    m.table->ReadRecord(back.Buffers(), m.table->IndexList(0), 4);
    EXPECT_EQ(back.Text(1), "beta");
    EXPECT_EQ(back.Blob(2), "new");
    EXPECT_EQ(back.Get<int32_t>(0), 5);
  }
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

// Another process appends between two appends of ours: our next append
// reloads first, so no record number or AutoInc value is used twice and the
// other process's record stays in every chain.
TEST(KelpTableIO, AppendsOfAnotherProcessAreNotOverwritten) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"S", ftString, 10, 0}}, {{"ByS", 0, {"S"}}});
  auto append = [](TKelpTableIO& table, const std::string& s) {
    Row row(table);
    row.SetText(1, s);
    table.AppendRecord(row.Buffers(), false);
    return row.Get<int32_t>(0);
  };
  EXPECT_EQ(append(*t.table, "m"), 1);
  pid_t child = fork();
  if (child == 0) {
    int status = 1;
    try {
      auto io = OpenDatabase(t.file);
      TKelpTableIO other(*io);
      other.SetTableName("T");
      other.Open();
      status = append(other, "a") == 2 ? 0 : 2;
    } catch (...) {
    }
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(append(*t.table, "z"), 3);
  EXPECT_EQ(RecordNos(t.table->IndexList(2)), (std::vector<int32_t>{1, 0, 2}));
  std::unique_ptr<TKelpDBFileIO> io2;
  auto again = t.Reloaded(io2);
  EXPECT_EQ(RecordNos(again->IndexList(1)), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(RecordNos(again->IndexList(2)), (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(again->Header().LastAutoInc, 3);
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

// Damaged files: loading the table, reading every record and appending raise
// the database error at worst, and a file that still loads takes the new
// record so that it reads back; nothing reads or writes out of bounds (the
// sanitizer run checks that).
TEST(KelpTableIO, DamagedFilesFailCleanly) {
  TempFolder dir;
  std::string file = CreateDatabase(dir / "good.kdb", DbKind{true});
  {
    auto io = OpenDatabase(file);
    CreateTable(*io, "T", {{"ID", ftAutoInc, 0, 0}, {"S", ftString, 12, 0}, {"M", ftMemo, 0, 0}},
                {{"ByS", tiCaseInsensitive, {"S"}}, {"Down", tiDescending, {"S", "ID"}}});
    TKelpTableIO table(*io);
    table.SetTableName("T");
    table.Open();
    for (int i = 0; i < 40; ++i) {
      Row row(table);
      row.SetText(1, "名字" + std::to_string(i % 9));
      row.SetBlob(2, std::string(std::size_t(i * 7), char('a' + i % 26)));
      table.AppendRecord(row.Buffers(), false);
    }
  }
  const std::string good = ReadFile(file);
  const std::string damagedFile = dir / "bad.kdb";
  std::mt19937 rng(2024);
  std::map<std::string, int> refusals;  // message -> rounds
  int completed = 0;
  for (int round = 0; round < 150; ++round) {
    std::string bytes = good;
    for (int k = 0; k < 1 + int(rng() % 6); ++k) {
      // Mostly the table's own structures past the prologue.
      std::size_t at = kelpdb::kPrologueSize + rng() % (bytes.size() - kelpdb::kPrologueSize);
      bytes[at] = char(rng() % 4 == 0 ? 0xFF : rng());
    }
    WriteFile(damagedFile, bytes);
    try {
      auto io = OpenDatabase(damagedFile);
      TKelpTableIO table(*io);
      table.SetTableName("T");
      table.Open();
      for (int list = 0; list < table.ListCount(); ++list) {
        const auto& l = table.IndexList(list);
        for (int32_t pos = 0; pos < l.Count(); ++pos) {
          Row row(table);
          table.ReadRecord(row.Buffers(), l, pos);
          row.Blob(2);
        }
      }
      Row row(table);
      row.SetText(1, "新");
      table.AppendRecord(row.Buffers(), false);
      bool readBack = false;
      const auto& all = table.IndexList(0);
      for (int32_t pos = 0; pos < all.Count() && !readBack; ++pos) {
        Row back(table);
        table.ReadRecord(back.Buffers(), all, pos);
        readBack = back.Text(1) == "新";
      }
      EXPECT_TRUE(readBack) << "round " << round;
      ++completed;
    } catch (const EDatabaseError& e) {
      ++refusals[e.what()];
    }
  }
  // Both ways are taken, and each refusal says what it found wrong: a file
  // that is no database any more, or a record that does not inflate.
  EXPECT_GT(completed, 0);
  EXPECT_FALSE(refusals.empty());
  const std::string invalid = "Database file '" + damagedFile + "' is a invalid KelpDB";
  for (const auto& [message, rounds] : refusals)
    EXPECT_TRUE(message == invalid || message.rfind("Decompression error: ", 0) == 0) << message;
}


}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

// A second table I/O on the same file deletes a record; the first one still
// holds the list it had. Its next write reloads, and the position it was given
// must still mean the record it saw, not whatever moved into that place.
TEST(KelpTableIO, WritesAfterAnotherWritersDeleteHitTheRecordTheCallerSaw) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"S", ftString, 10, 0}}, {{"ByS", 0, {"S"}}});
  for (const char* s : {"a", "b", "c", "d", "e"}) {
    Row row(*t.table);
    row.SetText(1, s);
    t.table->AppendRecord(row.Buffers(), false);
  }
  auto io2 = OpenDatabase(t.file);
  TKelpTableIO other(*io2);
  other.SetTableName("T");
  other.Open();
  other.DeleteRecord(1, false);  // "b"

  Row changed(*t.table);
  changed.SetActive(0, false);
  changed.SetText(1, "D");
  t.table->ModifyRecord(changed.Buffers(), 3, false);  // position 3 was "d" when we loaded
  // A record the other writer deleted cannot be written or deleted again.
  other.DeleteRecord(1, false);                                                   // "c"
  EXPECT_THROW(t.table->ModifyRecord(changed.Buffers(), 1, false), EDatabaseError);  // "c" as we saw it

  std::unique_ptr<TKelpDBFileIO> io3;
  auto again = t.Reloaded(io3);
  std::vector<std::string> texts;
  for (int32_t pos = 0; pos < again->IndexList(0).Count(); ++pos) {
    Row row(*again);
    again->ReadRecord(row.Buffers(), again->IndexList(0), pos);
    texts.push_back(row.Text(1));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "D", "e"}));
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

TEST(KelpTableIO, ARecordAnotherProcessDeletedIsNotWritten) {
  TableFixture t({{"ID", ftAutoInc, 0, 0}, {"S", ftString, 10, 0}}, {});
  for (const char* s : {"a", "b"}) {
    Row row(*t.table);
    row.SetText(1, s);
    t.table->AppendRecord(row.Buffers(), false);
  }
  pid_t child = fork();
  if (child == 0) {
    int status = 1;
    try {
      auto io = OpenDatabase(t.file);
      TKelpTableIO other(*io);
      other.SetTableName("T");
      other.Open();
      other.DeleteRecord(1, false);
      status = 0;
    } catch (...) {
    }
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Row changed(*t.table);
  changed.SetActive(0, false);
  changed.SetText(1, "B");
  EXPECT_THROW(t.table->ModifyRecord(changed.Buffers(), 1, false), EDatabaseError);
  EXPECT_THROW(t.table->DeleteRecord(1, false), EDatabaseError);
  std::unique_ptr<TKelpDBFileIO> io2;
  EXPECT_EQ(t.Reloaded(io2)->IndexList(0).Count(), 1);
}

}  // namespace
}  // namespace quillo::testing
