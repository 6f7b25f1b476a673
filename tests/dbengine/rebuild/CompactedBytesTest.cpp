// Compaction writes exactly the bytes the per-record rebuild writes: the
// same records, blob areas and chunks in the same places, and every index
// chain in the order appending the records one by one gives it, equal keys
// included (case-equal texts, DateTimes less than a second apart, nulls).
#include <gtest/gtest.h>

#include <filesystem>

#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/support/PerRecordCompaction.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "support/TempFolder.h"

namespace quillo::testing {
namespace {

constexpr double kDayMs = 86400000.0;

// Orders with equal keys in every index, deletions, replaced blobs, AutoInc
// gaps; lines without an AutoInc; an empty table; a table with no index.
void WriteFixture(TKelpDBFileIO& io, int orders) {
  CreateTable(io, "fhm",
              {{"ID", ftAutoInc, 0, 0},
               {"BH", ftString, 20, 0},
               {"NAME", ftString, 12, 0},
               {"DT", ftDateTime, 0, 0},
               {"D", ftDate, 0, 0},
               {"JE", ftFloat, 0, 0},
               {"N", ftInteger, 0, 0},
               {"FLAG", ftBoolean, 0, 0},
               {"MEMO", ftMemo, 0, 0},
               {"PIC", ftBlob, 0, 0},
               {"FC", ftFixedChar, 6, 0},
               {"T", ftTime, 0, 0},
               {"RAW", ftString, 8, 1}},
              {{"IBH", tiUnique, {"BH"}},
               {"INameCI", tiCaseInsensitive, {"NAME"}},
               {"IName", 0, {"NAME"}},
               {"IDT", tiDescending, {"DT"}},
               {"IDDT", 0, {"D", "DT"}},
               {"IJE", 0, {"JE"}},
               {"IN", tiDescending, {"N", "FLAG"}},
               {"IT", 0, {"T"}},
               {"IFC", tiCaseInsensitive | tiDescending, {"FC", "NAME"}},
               {"IRaw", 0, {"RAW"}}});
  CreateTable(io, "fhd", {{"BH", ftString, 20, 0}, {"XH", ftInteger, 0, 0}},
              {{"IBHXH", 0, {"BH", "XH"}}, {"IXH", tiDescending, {"XH"}}});
  CreateTable(io, "Empty", {{"ID", ftAutoInc, 0, 0}, {"A", ftString, 5, 0}}, {{"IA", 0, {"A"}}});
  CreateTable(io, "Plain", {{"A", ftString, 5, 0}, {"M", ftMemo, 0, 0}}, {});

  const char* names[] = {"abc", "ABC", "Abc", "张三", "", "李四", "abd", "ABC "};
  TKelpTableIO heads(io);
  heads.SetTableName("fhm");
  heads.Open();
  Row row(heads);
  int32_t id = 0;
  for (int i = 0; i < orders; ++i) {
    const bool nulls = i % 9 == 0;
    row.Set<int32_t>(0, i % 500 == 499 ? (id += 10) : 0);  // a gap now and then
    row.SetText(1, "BH" + std::to_string(100000 + (i * 7919) % 1000003));
    row.SetText(2, nulls ? "" : names[i % 8]);
    // Within a second of each other: equal to the index, yet not to one another.
    row.Set<double>(3, nulls ? 0.0 : 739000 * kDayMs + (i % 5) * 400.0 + (i % 3) * 1000.0);
    row.Set<int32_t>(4, nulls ? 0 : 739000 + i % 4);
    row.Set<double>(5, i % 13 == 0 ? -0.0 : (i % 11) * 0.5);
    row.Set<int32_t>(6, i % 5 - 2);
    row.Set<uint16_t>(7, uint16_t(i % 2 ? 1 : 0));
    row.SetBlob(8, nulls ? "" : "备注 " + std::to_string(i) + std::string(std::size_t(i % 300), 'm'));
    row.SetBlob(9, i % 4 ? std::string(std::size_t(50 + i % 90), char(i)) : "");
    row.SetText(10, i % 3 ? "ab" : "AB");
    row.Set<int32_t>(11, (i % 6) * 300);
    row.SetText(12, i % 2 ? "raw" : "");
    heads.AppendRecord(row.Buffers(), false);
    id = row.Get<int32_t>(0);
  }
  // Dead space: deleted records and blobs moved by a modify.
  for (int32_t pos = heads.IndexList(0).Count() - 1; pos >= 0; pos -= 7) heads.DeleteRecord(pos, false);
  for (int32_t pos = 0; pos < heads.IndexList(0).Count(); pos += 11) {
    heads.ReadRecord(row.Buffers(), heads.IndexList(0), pos);
    row.SetText(2, "abc");
    row.SetBlob(8, std::string(400, 'x'));
    heads.ModifyRecord(row.Buffers(), pos, false);
  }
  // Slots no append writes: bytes after a text's NUL, and an AutoInc of 0
  // (numbered afresh by the rebuild).
  auto overwrite = [&](int32_t pos, int field, std::string plain) {
    const auto size = std::size_t(GetFieldDataSize(heads.FieldDefs()[std::size_t(field)].FieldType,
                                                   heads.FieldDefs()[std::size_t(field)].Size));
    plain.resize(size, '\0');
    std::string coded(size, '\0');
    io.EncodeBuffer(plain.data(), coded.data(), heads.ShouldEncrypt(field), int(size));
    io.WriteBuffer(coded.data(), heads.IndexList(0)[pos].RecordOffset + heads.FieldOffsets()[std::size_t(field)],
                   size);
  };
  overwrite(5, 2, std::string("abc\0zz", 6));
  overwrite(6, 0, std::string(4, '\0'));
  heads.Close();

  TKelpTableIO lines(io);
  lines.SetTableName("fhd");
  lines.Open();
  Row line(lines);
  for (int i = 0; i < orders * 2; ++i) {
    line.SetText(0, "BH" + std::to_string(i % 37));
    line.Set<int32_t>(1, i % 3);
    lines.AppendRecord(line.Buffers(), false);
  }
  for (int32_t pos = lines.IndexList(0).Count() - 2; pos >= 0; pos -= 5) lines.DeleteRecord(pos, false);
  lines.Close();

  TKelpTableIO plain(io);
  plain.SetTableName("Plain");
  plain.Open();
  Row p(plain);
  for (int i = 0; i < 40; ++i) {
    p.SetText(0, "p" + std::to_string(i % 4));
    p.SetBlob(1, std::string(std::size_t(i * 10), 'q'));
    plain.AppendRecord(p.Buffers(), false);
  }
  plain.DeleteRecord(3, false);
  plain.Close();
}

std::string Masked(std::string bytes) {
  const std::size_t from = kelpdb::kOptionsOffset + kelpdb::kOptFillerRel;
  for (std::size_t k = from; k < from + kelpdb::kFillerSize && k < bytes.size(); ++k) bytes[k] = 0;
  return bytes;
}

void ExpectSameBytes(const std::string& expected, const std::string& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin());
  EXPECT_TRUE(diff.first == expected.end()) << "first difference at offset " << (diff.first - expected.begin());
}

struct Case {
  const char* name;
  bool encrypted;
  int orders;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompactedBytesTest : public ::testing::TestWithParam<Case> {};

// Keeps every progress figure a file object reports.
struct Recorder : TKelpDBFileIOHost {
  std::vector<int> seen;
  void OperationProgress(int percent) override { seen.push_back(percent); }
};

TEST_P(CompactedBytesTest, ADiskFileIsRebuiltAsAppendingEachRecordWouldWriteIt) {
  TempFolder dir;
  const std::string file = CreateDatabase(dir / "orders.kdb", {.Encrypted = GetParam().encrypted});
  auto io = OpenDatabase(file);
  WriteFixture(*io, GetParam().orders);
  const std::string expected = Masked(PerRecordCompaction(*io, "secret"));
  CompactDatabase(*io, "secret");
  io->Close();
  ExpectSameBytes(expected, Masked(ReadFile(file)));
}

TEST_P(CompactedBytesTest, AMemoryDatabaseIsRebuiltTheSameWay) {
  TempFolder dir;
  const std::string file = CreateDatabase(dir / "orders.kdb", {.Encrypted = GetParam().encrypted});
  TMemoryStream memory;
  {
    const std::string bytes = ReadFile(file);
    memory.WriteString(bytes);
  }
  const std::string name = RegisterMemoryDBStream(&memory);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.Open(name, mtMemory, false);
    ASSERT_TRUE(io.CheckPassword("secret"));
    WriteFixture(io, GetParam().orders / 4);
    const std::string expected = Masked(PerRecordCompaction(io, "secret"));
    CompactDatabase(io, "secret");
    io.Close();
    ExpectSameBytes(expected, Masked(std::string(reinterpret_cast<const char*>(memory.Memory()),
                                                  std::size_t(memory.Size()))));
  }
  UnregisterMemoryDBStream(name);
}

// Progress goes as the per-record rebuild reports it: every record of each
// table in turn, counted from 1; a clash in a unique index (a damaged file)
// fails with the append's message, the file untouched.
TEST_P(CompactedBytesTest, ProgressAndAUniqueClashAreReportedAsEachAppendWould) {
  TempFolder dir;
  const std::string file = CreateDatabase(dir / "orders.kdb", {.Encrypted = GetParam().encrypted});
  Recorder progress, expected;
  TKelpDBFileIO io(&progress);
  io.Open(file, mtDisk, false);
  ASSERT_TRUE(io.CheckPassword("secret"));
  WriteFixture(io, 1100);
  TKelpDBFileIO counter(&expected);
  for (const char* name : {"fhm", "fhd", "Empty", "Plain"}) {
    TKelpTableIO table(io);
    table.SetTableName(name);
    table.Open();
    const int32_t count = table.IndexList(0).Count();
    for (int32_t k = 1; k <= count; ++k) counter.DoOperationProgress(k, count);
  }
  CompactDatabase(io, "secret");
  EXPECT_FALSE(expected.seen.empty());
  EXPECT_EQ(progress.seen, expected.seen);

  // Two orders with one BH, though IBH is unique.
  TKelpTableIO heads(io);
  heads.SetTableName("fhm");
  heads.Open();
  const int field = 1;
  const auto size = std::size_t(heads.FieldDefs()[field].Size + 1);
  std::string coded(size, '\0');
  io.ReadBuffer(coded.data(), heads.IndexList(0)[3].RecordOffset + heads.FieldOffsets()[field], size);
  io.WriteBuffer(coded.data(), heads.IndexList(0)[700].RecordOffset + heads.FieldOffsets()[field], size);
  heads.Close();
  const std::string reason = ErrorOf([&] { PerRecordCompaction(io, "secret"); });
  ASSERT_EQ(reason.rfind("Invalid unique field value 'BH", 0), 0u) << reason;
  const std::string bytes = ReadFile(file);
  EXPECT_EQ(ErrorOf([&] { CompactDatabase(io, "secret"); }), "Compaction failed, the database is unchanged: " + reason);
  EXPECT_TRUE(ReadFile(file) == bytes);
}

// Records are read several at a time in threads; one that cannot be read
// still stops the compaction at its own place: progress reported up to and
// including it, nothing after it, the file untouched.
TEST_P(CompactedBytesTest, AnUnreadableRecordStopsTheCompactionAtThatRecord) {
  TempFolder dir;
  const std::string file = CreateDatabase(dir / "orders.kdb", {.Encrypted = GetParam().encrypted});
  Recorder progress, expected;
  TKelpDBFileIO io(&progress);
  io.Open(file, mtDisk, false);
  ASSERT_TRUE(io.CheckPassword("secret"));
  WriteFixture(io, 1100);
  TKelpDBFileIO counter(&expected);
  for (const int32_t bad : {0, 37, 601}) {
    TKelpTableIO heads(io);
    heads.SetTableName("fhm");
    heads.Open();
    const TKelpIndexList& order = heads.IndexList(heads.GetPrimaryIndex() + 1);
    const int32_t count = order.Count();
    // The memo's blob descriptor points far beyond the file.
    const std::string wrecked(20, '\x7f');
    const int64_t at = int64_t(order[bad].RecordOffset) + heads.FieldOffsets()[8];
    std::string kept(wrecked.size(), '\0');
    io.ReadBuffer(kept.data(), at, kept.size());
    io.WriteBuffer(wrecked.data(), at, wrecked.size());
    heads.Close();
    progress.seen.clear();
    expected.seen.clear();
    for (int32_t k = 1; k <= bad + 1; ++k) counter.DoOperationProgress(k, count);
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(ErrorOf([&] { CompactDatabase(io, "secret"); }).rfind("Compaction failed, the database is unchanged: ", 0),
              0u);
    EXPECT_EQ(progress.seen, expected.seen) << "record " << bad;
    EXPECT_TRUE(ReadFile(file) == bytes);
    io.WriteBuffer(kept.data(), at, kept.size());
  }
}

// A text in no key is copied as stored: bytes after its NUL, which no
// append writes, stay and it reads back as before; a key's text is cut as
// the append cuts it, so that its key and its bytes agree.
TEST_P(CompactedBytesTest, ATextInNoKeyKeepsItsStoredBytesAKeysTextIsCut) {
  TempFolder dir;
  const std::string file = CreateDatabase(dir / "notes.kdb", {.Encrypted = GetParam().encrypted});
  auto io = OpenDatabase(file);
  CreateTable(*io, "Notes", {{"K", ftString, 8, 0}, {"T", ftString, 8, 0}}, {{"IK", 0, {"K"}}});
  const std::size_t size = 9;
  auto slotAt = [&](TKelpTableIO& table, int field) {
    return int64_t(table.IndexList(0)[1].RecordOffset) + table.FieldOffsets()[std::size_t(field)];
  };
  {
    TKelpTableIO notes(*io);
    notes.SetTableName("Notes");
    notes.Open();
    Row row(notes);
    for (int i = 0; i < 3; ++i) {
      row.SetText(0, "k" + std::to_string(i));
      row.SetText(1, "t" + std::to_string(i));
      notes.AppendRecord(row.Buffers(), false);
    }
    for (int field : {0, 1}) {
      std::string plain(field ? "t1" : "k1");
      plain += std::string("\0zz", 3);
      plain.resize(size, '\0');
      std::string coded(size, '\0');
      io->EncodeBuffer(plain.data(), coded.data(), notes.ShouldEncrypt(field), int(size));
      io->WriteBuffer(coded.data(), slotAt(notes, field), size);
    }
  }
  CompactDatabase(*io, "secret");
  TKelpTableIO notes(*io);
  notes.SetTableName("Notes");
  notes.Open();
  auto storedPlain = [&](int field) {
    std::string coded(size, '\0'), plain(size, '\0');
    io->ReadBuffer(coded.data(), slotAt(notes, field), size);
    io->DecodeBuffer(coded.data(), plain.data(), notes.ShouldEncrypt(field), int(size));
    return plain;
  };
  EXPECT_EQ(storedPlain(0), std::string("k1") + std::string(size - 2, '\0'));
  EXPECT_EQ(storedPlain(1), std::string("t1\0zz", 5) + std::string(size - 5, '\0'));
  Row row(notes);
  notes.ReadRecord(row.Buffers(), notes.IndexList(0), 1);
  EXPECT_EQ(row.Text(0), "k1");
  EXPECT_EQ(row.Text(1), "t1");
}

INSTANTIATE_TEST_SUITE_P(Flavours, CompactedBytesTest,
                         ::testing::Values(Case{"Plain", false, 2600}, Case{"EncryptedCompressed", true, 2600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillo::testing
