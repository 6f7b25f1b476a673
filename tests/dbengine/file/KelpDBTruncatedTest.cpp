#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/support/KelpDBExercise.h"
#include "dbengine/support/KelpDBSampleFiles.h"
#include "dbengine/support/KelpDBTestFiles.h"

namespace quillo {
namespace {

using testing::ErrorOf;

// A memory database holding bytes, for the life of the object.
struct MemoryFile {
  TMemoryStream stream;
  std::string name;
  explicit MemoryFile(const std::string& bytes) {
    testing::LoadBytes(stream, bytes);
    name = RegisterMemoryDBStream(&stream);
  }
  ~MemoryFile() { UnregisterMemoryDBStream(name); }
  std::string Bytes() { return testing::BytesOf(stream); }
};

void OpenEveryTable(TKelpDBFileIO& io) {
  std::vector<std::string> names;
  io.GetTableNames(names);
  for (const std::string& name : names) {
    TKelpTableIO table(io);
    table.SetTableName(name);
    table.Open();
    table.Close();
  }
}

bool Refused(const std::string& message) { return message.find("' is a invalid KelpDB") != std::string::npos; }

// Cut anywhere after the fixed blocks, a file is refused when its tables are
// opened (to read them) and when a record is appended, and the refused
// append writes nothing.
TEST(KelpDBTruncated, EveryCutIsRefusedForReadingAndWriting) {
  for (bool coded : {false, true}) {
    const std::string sample = testing::SampleDatabaseBytes(coded);
    ASSERT_EQ(ErrorOf([&] { testing::ExerciseDatabaseBytes(sample); }), "");
    for (std::size_t cut = kelpdb::kPrologueSize; cut < sample.size(); ++cut) {
      const std::string bytes = sample.substr(0, cut);
      MemoryFile file(bytes);
      TKelpDBFileIO io(nullptr, mtMemory);
      const std::string opened = ErrorOf([&] {
        io.Open(file.name, mtMemory, false);
        io.CheckPassword("");
        OpenEveryTable(io);
      });
      EXPECT_TRUE(Refused(opened)) << "coded " << coded << ", cut to " << cut << ": " << opened;

      const std::string appended = ErrorOf([&] {
        TKelpDBFileIO writer(nullptr, mtMemory);
        writer.Open(file.name, mtMemory, false);
        writer.CheckPassword("");
        TKelpTableIO table(writer);
        table.SetTableName("T");
        table.Open();
        testing::AppendSample(table, 4, "delta", "more");
      });
      EXPECT_TRUE(Refused(appended)) << "coded " << coded << ", cut to " << cut << ": " << appended;
      EXPECT_EQ(file.Bytes(), bytes) << "coded " << coded << ", cut to " << cut;
    }
  }
}

// The 1025th record starts new chunks: a record-tab chunk before it and an
// index-tab chunk for each index after its blob, which then end the file.
TEST(KelpDBTruncated, CutIntoNewChunksIsRefused) {
  TMemoryStream stream;
  const std::string name = RegisterMemoryDBStream(&stream);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.CreateDatabase(name, {});
    io.Open(name, mtMemory, false);
    io.CreateTable("T", {{"ID", ftAutoInc, 0, 0}, {"Name", ftString, 10, 0}, {"Memo", ftMemo, 0, 0}});
    io.CreateIndex("T", "ByName", tiCaseInsensitive, {"Name"});
    TKelpTableIO t(io);
    t.SetTableName("T");
    t.Open();
    for (int32_t id = 1; id <= 1024; ++id) testing::AppendSample(t, id, "n" + std::to_string(id), "m");
    testing::AppendSample(t, 1025, "last", "m");
    t.Close();
    io.Close();
    UnregisterMemoryDBStream(name);
    const std::string sample = testing::BytesOf(stream);
    // The last append's bytes (a record-tab chunk, the record, its blob, two
    // index-tab chunks), cut in steps that meet each part.
    const std::size_t before = sample.size() - 2 * kelpdb::kIndexTabChunkSize - kelpdb::kRecordTabChunkSize - 99;
    std::vector<std::size_t> cuts = {sample.size() - 1};
    for (std::size_t cut = before; cut < sample.size(); cut += 61) cuts.push_back(cut);
    for (std::size_t cut : cuts) {
      MemoryFile file(sample.substr(0, cut));
      const std::string message = ErrorOf([&] {
        TKelpDBFileIO reader(nullptr, mtMemory);
        reader.Open(file.name, mtMemory, false);
        OpenEveryTable(reader);
      });
      EXPECT_TRUE(Refused(message)) << "cut to " << cut << " of " << sample.size() << ": " << message;
    }
  }
}

// The whole file still opens, reads and takes appends.
TEST(KelpDBTruncated, WholeFileIsTaken) {
  const std::string sample = testing::SampleDatabaseBytes();
  MemoryFile file(sample);
  TKelpDBFileIO io(nullptr, mtMemory);
  io.Open(file.name, mtMemory, false);
  OpenEveryTable(io);
  TKelpTableIO table(io);
  table.SetTableName("T");
  table.Open();
  testing::AppendSample(table, 4, "delta", "more");
  EXPECT_EQ(table.Header().RecordCount, 4);
}

}  // namespace
}  // namespace quillo
