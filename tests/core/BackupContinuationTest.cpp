/*
 * Restores a template pack split over two files. pack.bck holds the header with the total size,
 * "a.rmf" with its first two chunks, and a "NEXT:DISK002" marker; pack.002 holds the remaining
 * chunks, "b.rmf" and the end. The tests check that RestoreArchive follows the marker to the next
 * part, asking through OnNeedDisk or Ui.ConfirmOkCancel. They also check that a stop or a damaged
 * part leaves no partial "a.rmf", and that a marker without exactly three digits throws.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PackWriter.h"
#include "core/pack/backup.h"
#include "core/pack/backupDosTime.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using namespace packtest;
using testing::TempFolder;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// "a.rmf" starts in pack.bck and ends in pack.002, which also holds "b.rmf".
class BackupContinuation : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_);
    std::vector<Chunk> chunks = Chunked(a_, true);
    // The split needs a_ to give at least two chunks; the first two go into pack.bck.
    std::vector<Chunk> first(chunks.begin(), chunks.begin() + 2), rest(chunks.begin() + 2, chunks.end());
    WriteFile(dir_ / "pack.bck", Header("", static_cast<int32_t>(a_.size() + b_.size())) +
                                     Entry("a.rmf", kT, Block(first)) + Name("NEXT:DISK002"));
    second_ = Block(rest) + Entry("b.rmf", kT, Block({Stored(b_)})) + End();
    // Every reported error code is kept, so a test can check which codes came, if any.
    reader_.OnError = [this](TBackupFile&, int code, const std::string&) { errors_.push_back(code); };
  }

  bool Restore() { return reader_.RestoreArchive(dir_ / "pack.bck", out_); }
  bool Exists(const std::string& name) const { return fs::exists(out_ + "/" + name); }

  // A packed DOS time stamp with its fields at the DOS bit positions: year from bit 25, month from
  // 21, day from 16, hour from 11, minute from 5 and half-seconds from 0. The restored a.rmf must
  // carry it.
  static constexpr int32_t kT = (43 << 25) | (6 << 21) | (1 << 16) | (9 << 11) | (5 << 5) | 10;
  TempFolder dir_;
  std::string out_ = dir_ / "out";
  std::string a_ = SampleData(50000, 7), b_ = "second part's own file", second_;
  TBackupFile reader_;
  std::vector<int> errors_;
};

TEST_F(BackupContinuation, EntrySpanningTwoFilesRestoresWhole) {
  WriteFile(dir_ / "pack.002", second_);
  std::vector<int> disks;
  reader_.OnNeedDisk = [&](TBackupFile&, uint16_t disk, bool&) { disks.push_back(disk); };
  ASSERT_TRUE(Restore());
  // OnNeedDisk is called once, with part 2.
  EXPECT_EQ(disks, std::vector<int>{2});
  EXPECT_EQ(ReadFile(out_ + "/a.rmf"), a_);
  EXPECT_EQ(ReadFile(out_ + "/b.rmf"), b_);
  EXPECT_EQ(FileAgeDos(out_ + "/a.rmf"), kT);
  EXPECT_EQ(reader_.FilesRestored(), 2);
  EXPECT_EQ(reader_.RestoredSize(), static_cast<int64_t>(a_.size() + b_.size()));
}

TEST_F(BackupContinuation, NextPartQuestion) {
  struct Case {
    const char* what;
    bool partPresent;
    bool ui;       // a question box is wired
    bool answer;   // its answer
    bool result;
  } cases[] = {
      {"user cancels", true, true, false, false},
      {"user confirms", true, true, true, true},
      {"no user interface, part present", true, false, false, true},
      {"no user interface, part missing", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no output, and with pack.002 only when the case has it present.
    fs::remove_all(out_);
    fs::remove(dir_ / "pack.002");
    if (c.partPresent) WriteFile(dir_ / "pack.002", second_);
    std::vector<std::string> asked;
    reader_.Ui.ConfirmOkCancel = nullptr;
    if (c.ui) {
      reader_.Ui.ConfirmOkCancel = [&](const std::string& text) {
        asked.push_back(text);
        return c.answer;
      };
    }
    EXPECT_EQ(Restore(), c.result);
    // A stop, whether by the answer or by a missing part, is no error: there is no code and no
    // OnError call.
    EXPECT_EQ(reader_.ErrorCode(), 0);
    EXPECT_TRUE(errors_.empty());
    // A stopped restore leaves no half of "a.rmf" behind.
    EXPECT_EQ(Exists("a.rmf"), c.result);
    if (c.result) {
      EXPECT_EQ(ReadFile(out_ + "/a.rmf"), a_);
    }
    if (c.ui) {
      EXPECT_EQ(asked, std::vector<std::string>{"模板包还有第2部分：请把文件“pack.002”放到模板包所在的文件夹，"
                                                "然后按“确定”继续；按“取消”停止导入。"});
    }
  }
}

TEST_F(BackupContinuation, DamagedContinuationDropsTheFirstHalf) {
  second_[0] = 'X';  // magic of the continuing block
  WriteFile(dir_ / "pack.002", second_);
  EXPECT_FALSE(Restore());
  // The damaged part fails as beCannotReadFile, reported once through OnError, and neither file is
  // left behind.
  EXPECT_EQ(reader_.ErrorCode(), beCannotReadFile);
  EXPECT_EQ(errors_, std::vector<int>{beCannotReadFile});
  EXPECT_FALSE(Exists("a.rmf"));
  EXPECT_FALSE(Exists("b.rmf"));
}

TEST_F(BackupContinuation, MarkerMustNameThreeDigits) {
  for (const char* marker : {"NEXT:DISK/..", "NEXT:DISK0", "NEXT:DISK00a", "NEXT:DISK0021"}) {
    SCOPED_TRACE(marker);
    WriteFile(dir_ / "pack.bck", Header("", 1) + Entry("a.rmf", kT, Block({Stored("a")})) + Name(marker));
    // Each malformed marker throws, and "a.rmf" is not kept.
    EXPECT_THROW(Restore(), EBackupError);
    EXPECT_FALSE(Exists("a.rmf"));
  }
}

}  // namespace
}  // namespace quillo
