/*
 * Tests TKelpDBFileIO's file-level work: opening with its signature, length and version checks,
 * read-only and exclusive opens, flushing, creating and deleting tables and indexes, comments and
 * extra data, memory databases and the 2 GB size limit. Most tests make a plain database with
 * CreatePlainDatabase, open it on disk and compare the text each call throws, captured by ErrorOf,
 * with the expected message; an empty string means success. Memory databases are registered as
 * named streams and unregistered after the object closes. Several tests also check that a refused
 * call leaves the directory and file size as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/file/KelpDBStream.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/support/KelpDBSampleFiles.h"
#include "dbengine/support/KelpDBTestFiles.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"
#include "support/FaultStream.h"

namespace quillo {
namespace {

using testing::ErrorOf;
using testing::TempFolder;

// Builds count integer fields named F0, F1 and so on; used to reach the field limit, where 95
// fields are accepted and 96 refused.
std::vector<TKelpFieldDesc> IntFields(int count) {
  std::vector<TKelpFieldDesc> fields;
  for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), ftInteger, 0, 0});
  return fields;
}

TEST(KelpDBFileIO, OpenChecksAndMessages) {
  TempFolder dir;
  std::string good = testing::CreatePlainDatabase(dir);
  std::string bytes = testing::ReadFile(good);
  // Copies the good file with the five bytes from offset 7 replaced by the given version text,
  // zero-padded, so the version is the only difference.
  auto withVersion = [&](const std::string& name, const char* version) {
    std::string b = bytes;
    std::memset(&b[7], 0, 5);
    std::memcpy(&b[7], version, std::strlen(version));
    testing::WriteFile((dir / name), b);
    return (dir / name);
  };
  std::string shortFile = dir / "short.kdb";
  testing::WriteFile(shortFile, "KelpDB");
  std::string otherSig = dir / "other.kdb";
  // Only the first letter's case differs, so the signature comparison is case-sensitive.
  testing::WriteFile(otherSig, "kelpDB" + bytes.substr(6));
  std::string prologueCut = dir / "cut.kdb";
  // Cut to 3000 bytes, short of a new file's 3821, which is refused as invalid rather than read.
  testing::WriteFile(prologueCut, bytes.substr(0, 3000));
  std::string missing = dir / "missing.kdb";

  struct Case { std::string file, message; };
  // Version 1.5 opens like the current file, while 1.00 below it and 2.1 above it are refused with
  // different messages.
  std::vector<Case> cases = {
      {missing, "Cannot open file " + missing},
      {shortFile, "Database file '" + shortFile + "' is a invalid KelpDB"},
      {otherSig, "Database file '" + otherSig + "' is a invalid KelpDB"},
      {prologueCut, "Database file '" + prologueCut + "' is a invalid KelpDB"},
      {withVersion("v100.kdb", "1.00"), "Version 1.00 is not compatible"},
      {withVersion("v21.kdb", "2.1"), "Version of database file is too High"},
      {withVersion("v15.kdb", "1.5"), ""},
      {good, ""},
  };
  for (const auto& c : cases) {
    TKelpDBFileIO io;
    EXPECT_EQ(ErrorOf([&] { io.Open(c.file, mtDisk, false); }), c.message) << c.file;
    // An object counts as open exactly when Open threw nothing.
    EXPECT_EQ(io.IsOpen(), c.message.empty());
  }
}

TEST(KelpDBFileIO, FileWithoutWriteBitsOpensReadOnly) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  {
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    EXPECT_FALSE(io.ReadOnly());
  }
  // With the write bits removed, the same Open call succeeds in read-only mode instead of failing.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  EXPECT_TRUE(io.ReadOnly());
  std::vector<std::string> names;
  io.GetTableNames(names);
  EXPECT_TRUE(names.empty());
  // Creating a table is refused, and the file keeps its 3821 bytes.
  EXPECT_FALSE(ErrorOf([&] { io.CreateTable("T", IntFields(1)); }).empty());
  EXPECT_EQ(testing::ReadFile(file).size(), 3821u);
}

TEST(KelpDBFileIO, ExclusiveOpenDeniesOtherOpens) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  {
    TKelpDBFileIO first;
    first.Open(file, mtDisk, true);
    TKelpDBFileIO second;
    // While one object holds the file exclusively, a shared open by another object fails with the
    // cannot-open message.
    EXPECT_NE(ErrorOf([&] { second.Open(file, mtDisk, false); }).find("Cannot open file"), std::string::npos);
  }
  TKelpDBFileIO shared1, shared2, exclusive;
  shared1.Open(file, mtDisk, false);
  shared2.Open(file, mtDisk, false);
  // The reverse also holds: an exclusive open fails while shared opens are held.
  EXPECT_FALSE(ErrorOf([&] { exclusive.Open(file, mtDisk, true); }).empty());
}

TEST(KelpDBFileIO, AFailedFlushIsAnError) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileStream disk(file, TFileAccess::ReadWrite, false);
  disk.WriteBuffer("x", 1);
  // A write leaves the stream unflushed until a Flush succeeds.
  EXPECT_FALSE(disk.Flushed());
  disk.Flush();
  EXPECT_TRUE(disk.Flushed());
  // A device that cannot be synchronised: the data is not known to be on disk.
  TKelpDBFileStream device("/dev/null", TFileAccess::ReadWrite, false);
  device.WriteBuffer("x", 1);
  // /dev/null takes the write but cannot be synchronised, so Flush throws a message beginning with
  // the quoted file name (rfind at 0 tests the prefix) and Flushed stays false.
  EXPECT_EQ(ErrorOf([&] { device.Flush(); }).rfind("Cannot flush file \"/dev/null\". ", 0), 0u);
  EXPECT_FALSE(device.Flushed());
}

TEST(KelpDBFileIO, CreateTableChecksInOrder) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  ASSERT_TRUE(io.CreateTable("Existing", IntFields(1)));
  std::vector<TKelpFieldDesc> dupAutoInc = {{"A", ftAutoInc, 0, 0}, {"B", ftAutoInc, 0, 0}};
  struct Case { std::string table; std::vector<TKelpFieldDesc> fields; std::string message; };
  // The cases follow the order in which CreateTable checks: table name, field count, field
  // presence, type, field name, size, duplicate fields, AutoInc, then duplicate table name. Each
  // case passes every check before the one it fails. A string size of 0 or 8193 is refused while
  // 8192 is accepted below, and a blob size is refused. The duplicate message names the first
  // field, Name, although the clash is with NAME.
  std::vector<Case> cases = {
      {"", IntFields(1), "Invalid table name ''"},
      {"a\x01", IntFields(1), "Invalid table name 'a\x01'"},
      {"T", IntFields(96), "Too many fields"},
      {"T", {}, "Field name expected"},
      {"T", {{"X", 24, 0, 0}}, "Field 'X' is of an unsupported type"},
      {"T", {{"X", ftBCD, 0, 0}}, "Field 'X' is of an unsupported type"},
      {"T", {{"", ftInteger, 0, 0}}, "Invalid field name ''"},
      {"T", {{"S", ftString, 0, 0}}, "Invalid field size"},
      {"T", {{"S", ftString, 8193, 0}}, "Invalid field size"},
      {"T", {{"S", ftFixedChar, -1, 0}}, "Invalid field size"},
      {"T", {{"B", ftBlob, 10, 0}}, "Invalid field size"},
      {"T", {{"Name", ftInteger, 0, 0}, {"X", ftInteger, 0, 0}, {"NAME", ftInteger, 0, 0}},
       "Duplicate field name 'Name'"},
      {"T", dupAutoInc, "Duplicate AutoInc field"},
      {"EXISTING", IntFields(1), "Duplicate table name 'EXISTING'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { io.CreateTable(c.table, c.fields); }), c.message) << c.message;
  // Nothing was written by the refused creations.
  std::vector<std::string> names;
  io.GetTableNames(names);
  // None of the refused calls wrote anything: only the first table is listed.
  EXPECT_EQ(names, std::vector<std::string>{"Existing"});

  EXPECT_TRUE(io.CreateTable("Wide", IntFields(95)));
  EXPECT_TRUE(io.CreateTable("Sizes", {{"I", ftInteger, 10, 0}, {"S", ftString, 8192, 0}, {"M", ftMemo, 0, 0}}));
  TKelpTableHeader h;
  // Table lookup by name ignores case, both here and for the duplicate check above.
  io.ReadTableHeader(io.GetTableIndex("sizes"), h);
  EXPECT_EQ(h.Fields[0].Size, 0);  // sizes of other types are not kept
  EXPECT_EQ(h.Fields[1].Size, 8192);
  io.ReadTableHeader(io.GetTableIndex("WIDE"), h);
  EXPECT_EQ(h.Fields.size(), 95u);
}

TEST(KelpDBFileIO, TooManyTables) {
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  TKelpDBFileIO io(nullptr, mtMemory);
  ASSERT_TRUE(io.CreateDatabase(name, {.CompressAlgoName = "", .EncryptAlgoName = ""}));
  io.Open(name, mtMemory, false);
  // 256 tables fit; the 257th is refused.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(io.CreateTable("T" + std::to_string(i), IntFields(1)));
  EXPECT_EQ(ErrorOf([&] { io.CreateTable("One more", IntFields(1)); }), "Too many tables");
  io.Close();
  UnregisterMemoryDBStream(name);
}

TEST(KelpDBFileIO, AutoIncTableGetsItsPrimaryIndex) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  std::string longName = std::string(40, 'L');
  ASSERT_TRUE(io.CreateTable("Orders", {{"Name", ftString, 20, 0}, {"ID", ftAutoInc, 0, 0}}));
  ASSERT_TRUE(io.CreateTable("Long", {{longName, ftAutoInc, 0, 0}}));
  TKelpTableHeader h;
  io.ReadTableHeader(io.GetTableIndex("Orders"), h);
  ASSERT_EQ(h.Indexes.size(), 1u);
  // An AutoInc field gets a primary index named after it, keyed on that field's position, 1 here,
  // with Head 0.
  EXPECT_EQ(h.Indexes[0].Name, "ID");
  EXPECT_EQ(h.Indexes[0].Options, tiPrimary);
  EXPECT_EQ(h.Indexes[0].KeyFields(), std::vector<int32_t>{1});
  EXPECT_EQ(h.Indexes[0].Head, 0);
  // A field name longer than the stored 32 bytes still gets its index.
  io.ReadTableHeader(io.GetTableIndex("Long"), h);
  ASSERT_EQ(h.Indexes.size(), 1u);
  EXPECT_EQ(h.Indexes[0].Name, std::string(32, 'L'));
}

TEST(KelpDBFileIO, FailedPrimaryIndexLeavesNoTable) {
  // The table's header and directory go in, the primary index's header write fails.
  testing::FaultStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  TKelpDBFileIO io(nullptr, mtMemory);
  ASSERT_TRUE(io.CreateDatabase(name, {.CompressAlgoName = "", .EncryptAlgoName = ""}));
  io.Open(name, mtMemory, false);
  stream.failAt = stream.writes + 2;
  EXPECT_EQ(ErrorOf([&] { io.CreateTable("T", {{"ID", ftAutoInc, 0, 0}}); }), "Stream write error");
  std::vector<std::string> names;
  io.GetTableNames(names);
  // The table is absent after the failure, so CreateTable does not leave a directory entry behind
  // when the index header cannot be written.
  EXPECT_TRUE(names.empty());
  io.Close();
  UnregisterMemoryDBStream(name);
}

TEST(KelpDBFileIO, CreateIndexChecks) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  ASSERT_TRUE(io.CreateTable("T", {{"ID", ftAutoInc, 0, 0}, {"A", ftString, 10, 0}, {"B", ftInteger, 0, 0}}));
  // Index field names match without case; the key becomes field positions 1 and 2, as checked at
  // the end.
  ASSERT_TRUE(io.CreateIndex("T", "ByAB", tiUnique, {"a", "B"}));
  struct Case { std::string table, index; TKDIndexOptions options; std::vector<std::string> fields; std::string message; };
  // The list {A, Q, a} reports the duplicate although Q does not exist, so duplicates are checked
  // across all names before any field lookup.
  std::vector<Case> cases = {
      {"", "X", 0, {"A"}, "Invalid table name ''"},
      {"T", "", 0, {"A"}, "Invalid index name ''"},
      {"Nope", "X", 0, {"A"}, "Table 'Nope' not found"},
      {"T", "byab", 0, {"A"}, "Duplicate index name 'byab'"},
      {"T", "P", tiPrimary, {"A"}, "Duplicate primary index"},
      {"T", "X", 0, {}, "Field name expected"},
      {"T", "X", 0, {"A", "Q", "a"}, "Duplicate field name 'A'"},
      {"T", "X", 0, {"A", "Q"}, "Field 'Q' not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { io.CreateIndex(c.table, c.index, c.options, c.fields); }), c.message) << c.message;

  // Indexes can only be made while the table is empty.
  ASSERT_TRUE(io.CreateTable("Filled", {{"V", ftInteger, 0, 0}}));
  {
    TKelpTableIO filled(io);
    filled.SetTableName("Filled");
    filled.Open();
    testing::Row row(filled);
    filled.AppendRecord(row.Buffers(), false);
  }
  // One record is enough for index creation to fail, and the message is the generic one.
  EXPECT_EQ(ErrorOf([&] { io.CreateIndex("Filled", "ByV", 0, {"V"}); }), "Fail to create index");

  // The primary index, ByAB and I2 to I31 make 32 indexes, the limit; the 33rd is refused.
  for (int i = 2; i < 32; ++i) ASSERT_TRUE(io.CreateIndex("T", "I" + std::to_string(i), 0, {"B"}));
  EXPECT_EQ(ErrorOf([&] { io.CreateIndex("T", "Extra", 0, {"B"}); }), "Too many indexes");
  TKelpTableHeader h;
  io.ReadTableHeader(0, h);
  EXPECT_EQ(h.Indexes[1].KeyFields(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(h.Indexes[1].Options, tiUnique);
}

TEST(KelpDBFileIO, DeleteTableShiftsDirectoryOnly) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  for (auto name : {"A", "B", "C"}) ASSERT_TRUE(io.CreateTable(name, IntFields(2)));
  // Deletion only rewrites the directory, so the file size must not change.
  auto size = io.FileSize();
  EXPECT_EQ(ErrorOf([&] { io.DeleteTable("D"); }), "Table 'D' not found");
  EXPECT_EQ(ErrorOf([&] { io.DeleteTable(""); }), "Invalid table name ''");
  EXPECT_TRUE(io.DeleteTable("a"));
  std::vector<std::string> names;
  io.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
  // Later tables move down one slot in the directory.
  EXPECT_EQ(io.GetTableIndex("C"), 1);
  EXPECT_EQ(io.FileSize(), size);
  // Another object sees the change after reloading the directory.
  TKelpDBFileIO other;
  other.Open(file, mtDisk, false);
  other.GetTableNames(names);
  EXPECT_EQ(names.size(), 2u);
}

TEST(KelpDBFileIO, CommentsAndExtData) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  std::string text(300, 'c');
  // Comments are cut to 256 bytes, and on a plain file any password reads them.
  ASSERT_TRUE(io.SetComments(text, ""));
  std::string back;
  ASSERT_TRUE(io.GetComments(back, "any"));
  EXPECT_EQ(back, std::string(256, 'c'));
  ASSERT_TRUE(io.SetComments("short", ""));
  ASSERT_TRUE(io.GetComments(back, ""));
  EXPECT_EQ(back, "short");

  std::string data(3000, 'x');
  // A leading zero byte shows extra data is kept as raw bytes, not as a zero-terminated string.
  data[0] = '\0';
  ASSERT_TRUE(io.SetExtData(data.data(), data.size()));
  ASSERT_TRUE(io.GetExtData(back));
  // Extra data is cut to 2048 bytes.
  EXPECT_EQ(back, data.substr(0, 2048));
  ASSERT_TRUE(io.SetExtData("ab", 2));
  EXPECT_FALSE(io.IsFlushed());
  io.Flush();
  EXPECT_TRUE(io.IsFlushed());
  ASSERT_TRUE(io.GetExtData(back));
  // Setting shorter data zero-fills the rest of the 2048-byte area.
  EXPECT_EQ(back, "ab" + std::string(2046, '\0'));
  std::string bytes = testing::ReadFile(file);
  // On disk, extra data starts at offset 269 and comments at 12, and the shorter comment is
  // followed by a zero byte.
  EXPECT_EQ(bytes.substr(269, 2), "ab");
  EXPECT_EQ(bytes.substr(12, 6), std::string("short\0", 6));
}

TEST(KelpDBFileIO, PasswordOfPlainFileAlwaysFits) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  // A closed object accepts no password, not even the empty one.
  EXPECT_FALSE(io.CheckPassword(""));  // not open
  io.Open(file, mtDisk, false);
  EXPECT_TRUE(io.CheckPassword(""));
  EXPECT_TRUE(io.CheckPassword("whatever"));
}

TEST(KelpDBFileIO, MemoryDatabases) {
  TMemoryStream stream, used;
  testing::LoadBytes(used, "x");
  std::string name = RegisterMemoryDBStream(&stream);
  std::string usedName = RegisterMemoryDBStream(&used);
  TKelpDBFileIO io(nullptr, mtMemory);
  // A name whose stream already holds bytes is not overwritten.
  EXPECT_FALSE(io.CreateDatabase(usedName, {.CompressAlgoName = "", .EncryptAlgoName = ""}));
  EXPECT_FALSE(io.CreateDatabase(":FFFFFFFF", {.CompressAlgoName = "", .EncryptAlgoName = ""}));
  ASSERT_TRUE(io.CreateDatabase(name, {.CompressAlgoName = "", .EncryptAlgoName = ""}));
  EXPECT_EQ(stream.Size(), 3821);
  // A name not of the registered form fails with a name error, a bare colon fails to open, and the
  // one-byte stream is not a valid database.
  EXPECT_EQ(ErrorOf([&] { io.Open("C:\\x", mtMemory, false); }), "Invalid database name 'C:\\x'");
  EXPECT_EQ(ErrorOf([&] { io.Open(":", mtMemory, false); }), "Cannot open file :");
  EXPECT_EQ(ErrorOf([&] { io.Open(usedName, mtMemory, false); }),
            "Database file '" + usedName + "' is a invalid KelpDB");
  io.Open(name, mtMemory, false);
  // One table of three integer fields grows the stream by 6693 bytes, checked after Close.
  ASSERT_TRUE(io.CreateTable("T", IntFields(3)));
  io.Lock();  // no lock for memory databases
  io.Lock();
  io.Unlock();
  io.Close();
  EXPECT_EQ(stream.Size(), 3821 + 6693);  // the stream stays with its owner
  UnregisterMemoryDBStream(name);
  UnregisterMemoryDBStream(usedName);
}

TEST(KelpDBFileIO, WritesPastTwoGigabytesAreRefused) {
  TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  const int64_t limit = int64_t(1) << 31;
  ASSERT_EQ(::truncate(file.c_str(), limit - 1000), 0);  // sparse
  // The table would have to be written past 2^31 bytes: the message mentions compacting, and
  // neither the file size nor the directory changes.
  std::string message = ErrorOf([&] { io.CreateTable("T", IntFields(1)); });
  EXPECT_NE(message.find("compact"), std::string::npos) << message;
  EXPECT_EQ(io.FileSize(), limit - 1000);
  TKelpDirectory d;
  io.ReadTableDirectory(d);
  EXPECT_EQ(d.Count, 0);
  char byte = 1;
  // A one-byte write at offset 2^31 is refused, while one ending exactly at 2^31 is allowed and
  // grows the file to that size.
  EXPECT_FALSE(ErrorOf([&] { io.WriteBuffer(&byte, limit, 1); }).empty());
  EXPECT_TRUE(ErrorOf([&] { io.WriteBuffer(&byte, limit - 1, 1); }).empty());
  EXPECT_EQ(io.FileSize(), limit);
}

TEST(KelpDBFileIO, OperationProgressRoundsHalvesToEven) {
  struct Recorder : TKelpDBFileIOHost {
    std::vector<int> seen;
    void OperationProgress(int p) override { seen.push_back(p); }
  } host;
  TKelpDBFileIO io(&host);
  // The reported value is 100 * done / total rounded with halves to even: 12.5 gives 12 and 37.5
  // gives 38, a zero total gives 0, and 2/3 gives 66.67, so 67.
  io.DoOperationProgress(1, 8);   // 12.5
  io.DoOperationProgress(3, 8);   // 37.5
  io.DoOperationProgress(5, 0);
  io.DoOperationProgress(2, 3);
  EXPECT_EQ(host.seen, (std::vector<int>{12, 38, 0, 67}));
}

}  // namespace
}  // namespace quillo
