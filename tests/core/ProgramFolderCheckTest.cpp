// The start-up check of a program folder: damaged, empty, missing, folder-
// shaped and read-only database files each get one message naming the file
// and the cause; a refused "regulation.tdb" is never written, though what
// it holds still reads.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "OrderFixture.h"
#include "core/datamodule/ProgramFolderCheck.h"
#include "core/schema/TableSchemas.h"

namespace quillo::datamtest {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so a before/after comparison sees any write.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Under effective user id 0, permission bits do not stop writes, so the read-only tests skip.
bool IsRoot() { return ::geteuid() == 0; }

// Fixture: SetUp copies any delivered database file missing from the folder, so each check starts
// from a complete set. TearDown gives the owner back full rights on ExePath, so a read-only-folder
// test cannot leave it undeletable.
class ProgramFolderCheckTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    for (const DatabaseFileSchema& file : DeliveredDatabaseFiles())
      if (!fs::exists(Path(file.fileName))) fs::copy_file(*Delivered() / file.fileName, Path(file.fileName));
  }
  void TearDown() override {
    fs::permissions(program.ExePath, fs::perms::owner_all);
    OrderTest::TearDown();
  }
  TProgramFolderCheck Check() const { return CheckProgramFolder(program.ExePath, FixedDatabasePassword()); }
};

TEST_F(ProgramFolderCheckTest, ASoundFolderHasNothingToSay) {
  const TProgramFolderCheck check = Check();
  EXPECT_TRUE(check.Messages.empty()) << check.Messages[0];
  EXPECT_TRUE(check.DatabaseRefusal.empty());
  EXPECT_TRUE(check.FolderWritable);
}

TEST_F(ProgramFolderCheckTest, EachDamageIsNamedWithItsCause) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::string& path)> damage;
    const char* cause;  // a piece of the message
  };
  // Returns a damage step that drops the given number of bytes from the file's end.
  auto cutBy = [](std::uintmax_t bytes) {
    return [bytes](const std::string& path) { fs::resize_file(path, fs::file_size(path) - bytes); };
  };
  const std::vector<Case> cases = {
      {"one byte cut off", "regulation.tdb", cutBy(1), "已损坏"},
      {"half cut off", "regulation.tdb",
       [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }, "已损坏"},
      {"zero bytes", "regulation.tdb", [](const std::string& path) { fs::resize_file(path, 0); }, "空文件"},
      {"4 KB of the file only", "regulation.tdb", [](const std::string& path) { fs::resize_file(path, 4096); },
       "已损坏"},
      {"a folder", "regulation.tdb",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       "是一个文件夹"},
      {"missing", "regulation.tdb", [](const std::string& path) { fs::remove(path); }, "找不到"},
      {"missing", "KDDGZ.tdb", [](const std::string& path) { fs::remove(path); }, "找不到"},
      {"missing", "empty.tdb", [](const std::string& path) { fs::remove(path); }, "找不到"},
      {"cut short", "KDDGZ.tdb", cutBy(3), "已损坏"},
  };
  // Each case damages one file, checks, then restores it. remove_all also clears the folder that
  // the "a folder" case puts in the file's place.
  for (const Case& c : cases) {
    const std::string path = Path(c.file);
    const std::string saved = folder_ / "saved";
    fs::copy_file(path, saved);
    c.damage(path);
    const TProgramFolderCheck check = Check();
    ASSERT_EQ(check.Messages.size(), 1u) << c.file << " " << c.what;
    // The message must name the file inside full-width quotes.
    EXPECT_NE(check.Messages[0].find(std::string("“") + c.file + "”"), std::string::npos) << check.Messages[0];
    EXPECT_NE(check.Messages[0].find(c.cause), std::string::npos) << c.what << ": " << check.Messages[0];
    // Only damage to regulation.tdb produces a DatabaseRefusal. KDDGZ.tdb and empty.tdb get a
    // message alone.
    EXPECT_EQ(check.DatabaseRefusal.empty(), std::string(c.file) != kRegulationFile) << c.file << " " << c.what;
    fs::remove_all(path);
    fs::rename(saved, path);
  }
}

// Cut by a byte, the database is never written: 保存 of an order and of a
// sender are refused with the start-up message and the bytes stay.
TEST_F(ProgramFolderCheckTest, ADamagedDatabaseIsNeverWritten) {
  // A file one byte short. Its bytes are read after the cut, so any later write by the refused
  // saves would show as a difference.
  const std::string path = Path(kRegulationFile);
  fs::resize_file(path, fs::file_size(path) - 1);
  const std::string before = ReadBytes(path);
  program.DatabaseRefusal = Check().DatabaseRefusal;
  ASSERT_FALSE(program.DatabaseRefusal.empty());

  main.NameEdit.SetText("张三");
  TypeLines({"杯子"});
  prompts.ExpectMessage(program.DatabaseRefusal);
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::Refused);
  prompts.ExpectMessage(program.DatabaseRefusal);
  EXPECT_FALSE(dm->CZPostInfo("寄件人", "POST"));
  EXPECT_EQ(ReadBytes(path), before);
}

// A read-only database: told once at start, every write refused in words,
// and what it holds still reads.
TEST_F(ProgramFolderCheckTest, AReadOnlyDatabaseStillReads) {
  // The order is stored while the file is writable, and only then is the file made read-only.
  if (IsRoot()) GTEST_SKIP() << "root writes read-only files";
  main.NameEdit.SetText("李四");
  TypeLines({"碗"});
  ASSERT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  const int32_t stored = program.CurBH;
  const std::string path = Path(kRegulationFile);
  fs::permissions(path, fs::perms::owner_read);

  const TProgramFolderCheck check = Check();
  ASSERT_EQ(check.Messages.size(), 1u);
  EXPECT_NE(check.DatabaseRefusal.find("只读"), std::string::npos) << check.DatabaseRefusal;
  program.DatabaseRefusal = check.DatabaseRefusal;

  // After reinitialising the main form, SHOW still reads the stored name, while MODI is refused
  // with the start-up message. Write permission is restored at the end because TearDown only
  // resets the folder.
  dm->InitMainForm();
  program.CurBH = stored;
  EXPECT_EQ(dm->CZFHInfo("SHOW"), TOrderOutcome::Shown);
  EXPECT_EQ(main.NameEdit.Text(), "李四");
  prompts.ExpectMessage(program.DatabaseRefusal);
  EXPECT_EQ(dm->CZFHInfo("MODI"), TOrderOutcome::Refused);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProgramFolderCheckTest, AReadOnlyFolderIsSaidOnce) {
  if (IsRoot()) GTEST_SKIP() << "root writes read-only folders";
  // Read and execute rights alone make the folder non-writable; the first message must say it is
  // read-only.
  fs::permissions(program.ExePath, fs::perms::owner_read | fs::perms::owner_exec);
  const TProgramFolderCheck check = Check();
  EXPECT_FALSE(check.FolderWritable);
  ASSERT_FALSE(check.Messages.empty());
  EXPECT_NE(check.Messages[0].find("是只读的"), std::string::npos) << check.Messages[0];
}

}  // namespace
}  // namespace quillo::datamtest
