/*
 * Runs RestoreArchive over packs built by PackWriter and checks what lands in the target folder.
 * The fixture records each OnError as "code text" and each OnProgress call as a name and percent
 * pair, and Restore writes the pack to one archive path before restoring into the out folder. The
 * tests cover contents and DOS time stamps, progress, keeping names inside the target, damaged
 * blocks against damage outside any entry, the restore modes and events, stopping from progress,
 * reading a caller's stream, and the published properties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <sstream>

#include "PackWriter.h"
#include "core/pack/backup.h"
#include "core/pack/backupDosTime.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using namespace packtest;
using testing::TempFolder;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// Builds expected stamps through PackDosDateTime itself, shifting the 1-based month to tm_mon's
// 0-based count.
int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return PackDosDateTime(tm);
}

// Both stamps have even seconds, so they survive the two-second steps and compare exactly after
// restore.
const int32_t kT1 = Dos(2023, 5, 17, 14, 30, 20);
const int32_t kT2 = Dos(2019, 12, 31, 23, 59, 58);

// Files below a folder by their path relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).string());
  }
  return names;
}

class BackupRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept as "code text", the form the damaged-block cases compare against.
    reader_.OnError = [this](TBackupFile&, int code, const std::string& text) {
      errors_.push_back(std::to_string(code) + " " + text);
    };
    reader_.OnProgress = [this](TBackupFile&, const std::string& name, int percent, bool&) {
      progress_.push_back({name, percent});
    };
    fs::create_directory(out_);
  }

  // Each call overwrites the archive and reuses the same reader, so loops see the reader after
  // earlier restores.
  bool Restore(const std::string& pack) {
    WriteFile(archive_, pack);
    return reader_.RestoreArchive(archive_, out_);
  }

  TempFolder dir_;
  std::string archive_ = dir_ / "pack.bck";
  std::string out_ = dir_ / "out";
  TBackupFile reader_;
  std::vector<std::string> errors_;
  std::vector<std::pair<std::string, int>> progress_;
};

TEST_F(BackupRestore, RestoresListedPackByteForByte) {
  const std::string chinese = Utf8ToGbk("申通@申通快递.rmf");
  // 40000 bytes make chunks of 16384, 16384 and 7232; the three files total 45000 bytes, the
  // expected TotalSize.
  std::vector<PackFile> files = {
      {chinese, SampleData(40000, 1), kT1, true},                         // three deflated chunks
      {Utf8ToGbk("C:\\模板\\发货单#fhd.rmf"), SampleData(5000, 2), kT2, false},  // stored
      {"empty@none.rmf", "", kT1, true},
  };
  ASSERT_TRUE(Restore(WritePack(Utf8ToGbk("模板包"), files, true)));

  // The second name's stored folder is dropped because RestoreFullPath is off here.
  EXPECT_EQ(FilesBelow(out_),
            (std::set<std::string>{"申通@申通快递.rmf", "发货单#fhd.rmf", "empty@none.rmf"}));
  EXPECT_EQ(ReadFile(out_ + "/申通@申通快递.rmf"), files[0].data);
  EXPECT_EQ(ReadFile(out_ + "/发货单#fhd.rmf"), files[1].data);
  EXPECT_EQ(ReadFile(out_ + "/empty@none.rmf"), "");
  EXPECT_EQ(FileAgeDos(out_ + "/申通@申通快递.rmf"), kT1);
  EXPECT_EQ(FileAgeDos(out_ + "/发货单#fhd.rmf"), kT2);
  EXPECT_EQ(reader_.FilesRestored(), 3);
  EXPECT_EQ(reader_.ErrorCode(), 0);
  EXPECT_EQ(reader_.TotalSize(), 45000);
  EXPECT_EQ(reader_.RestoredSize(), 45000);
  EXPECT_FALSE(reader_.Busy());
  EXPECT_TRUE(errors_.empty());

  // Progress per chunk under the file's name, rising to 100, then the closing ("", 100).
  ASSERT_GE(progress_.size(), 2u);
  EXPECT_EQ(progress_.back(), (std::pair<std::string, int>{"", 100}));
  EXPECT_EQ(progress_[0].first, out_ + "/申通@申通快递.rmf");
  // Percent is restored bytes over TotalSize, truncated: 16384 * 100 / 45000 is 36.4, reported as
  // 36; the name is the full destination path.
  EXPECT_EQ(progress_[0].second, 36);  // 16384 of 45000
  // The closing call is left out; per-chunk percents never fall.
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end() - 1,
                             [](auto& a, auto& b) { return a.second < b.second; }));
  EXPECT_EQ(progress_[progress_.size() - 2].second, 100);
}

TEST_F(BackupRestore, FullPathKeepsStoredFoldersBelowTarget) {
  reader_.RestoreFullPath = true;
  // The drive is dropped and the stored folders are rebuilt below the target.
  std::string pack = WritePack("", {{"C:\\packs\\sto\\a@STO.rmf", "abc", kT1, false}}, false);
  ASSERT_TRUE(Restore(pack));
  EXPECT_EQ(FilesBelow(out_), std::set<std::string>{"packs/sto/a@STO.rmf"});
  EXPECT_EQ(ReadFile(out_ + "/packs/sto/a@STO.rmf"), "abc");
}

TEST_F(BackupRestore, NamesNeverLeaveTheTargetFolder) {
  std::vector<PackFile> files = {
      {"..\\..\\escape.rmf", "1", kT1, false},  // file part only: lands inside
      {"dir\\..", "2", kT1, false},              // refused, skipped
      {"sub/.", "3", kT1, false},                // refused, skipped
      {"ok.rmf", "4", kT1, false},
  };
  // Refused names are skipped without failing the restore; only the file part of the escaping name
  // is used.
  ASSERT_TRUE(Restore(WritePack("", files, false)));
  EXPECT_EQ(FilesBelow(dir_.str()),
            (std::set<std::string>{"pack.bck", "out/escape.rmf", "out/ok.rmf"}));

  reader_.RestoreFullPath = true;
  // With full paths a ".." part is refused outright; the restore still succeeds and writes nothing
  // new.
  ASSERT_TRUE(Restore(WritePack("", {{"C:\\..\\..\\x.rmf", "5", kT1, false}}, false)));
  EXPECT_EQ(FilesBelow(dir_.str()),
            (std::set<std::string>{"pack.bck", "out/escape.rmf", "out/ok.rmf"}));
}

TEST_F(BackupRestore, DamagedBlockStopsWithItsErrorCodeAndDropsThePartialFile) {
  const std::string big = SampleData(20000, 3);
  Chunk badCheck = Deflated("some template text");
  badCheck.bytes.back() ^= 0x55;  // adler-32 no longer matches
  Chunk unended = Deflated(SampleData(3000, 4));
  // Cutting six bytes and fixing the length leaves a well-framed chunk whose zlib stream never
  // ends.
  unended.bytes.resize(unended.bytes.size() - 6);
  unended.length = static_cast<int32_t>(unended.bytes.size());
  // A good first chunk comes before the damage, so a partial bad.rmf exists when the error hits.
  const std::string good = Stored("first chunk is fine").bytes;

  struct Case {
    const char* what;
    std::string badEntryTail;  // what follows the bad entry's name and date-time
    int code;
  } cases[] = {
      {"bad magic", Block({Stored("x")}, std::string("EC3\0", 4)), beCannotReadFile},
      {"truncated", Block({Stored(good), Stored(big.substr(0, 9000))}).substr(0, 40), beCannotReadFile},
      {"stored chunk over 16384", Block({Stored(good), Stored(big.substr(0, 16385))}), beCannotReadFile},
      {"deflated chunk over 16384", kMagic + Int32(16385) + std::string(16385, 'x'), beCannotReadFile},
      {"length INT_MIN", Block({Stored(good)}).substr(0, 27) + Int32(INT_MIN) + End(), beCannotReadFile},
      {"damaged zlib stream", Block({Stored(good), badCheck}), beCompressionError},
      {"zlib stream without end", Block({Stored(good), unended}), beCompressionError},
      {"inflates past 16384", Block({Stored(good), Deflated(big)}), beCompressionError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    errors_.clear();
    // A good entry, then bad.rmf with its name and date-time written by hand and the case's
    // damaged tail.
    std::string pack = Header("", 100) + Entry("good.rmf", kT1, Block({Stored("ok")})) +
                       Name("bad.rmf") + Int32(kT1) + c.badEntryTail;
    // The truncated case ends the file inside the bad block, so nothing may follow it.
    if (std::string(c.what) != "truncated") pack += Entry("after.rmf", kT1, Block({Stored("a")})) + End();

    EXPECT_FALSE(Restore(pack));
    EXPECT_EQ(reader_.ErrorCode(), c.code);
    EXPECT_EQ(errors_, std::vector<std::string>{std::to_string(c.code) + " " + BackupErrorText(c.code)});
    // The entry before the damage stays, the partial bad.rmf is removed, and after.rmf is never
    // reached.
    EXPECT_EQ(FilesBelow(out_), std::set<std::string>{"good.rmf"});
    EXPECT_EQ(reader_.FilesRestored(), 1);
    EXPECT_FALSE(reader_.Busy());
  }
}

// Damage in the header, a name length or the end mark throws EBackupError with its text instead of
// returning false.
TEST_F(BackupRestore, DamagedArchiveOutsideARestoredEntryRaises) {
  std::string entry = Entry("a.rmf", kT1, Block({Stored("a")}));
  struct Case {
    const char* what;
    std::string pack;
    const char* message;
  } cases[] = {
      {"truncated header", Header("title", 5).substr(0, 10), "Cannot read archive"},
      {"negative title length", Int32(-1) + Int32(0) + Int32(0) + End(), "Cannot read archive"},
      {"huge title length", Int32(INT_MAX) + "abc", "Cannot read archive"},
      {"negative name length", Header("", 1) + Int32(-4) + entry + End(), "Cannot read archive"},
      {"huge name length", Header("", 1) + Int32(1 << 30) + "x", "Cannot read archive"},
      {"no end mark", Header("", 1) + entry, "Cannot read archive"},
      {"skipped entry with bad magic",
       Header("", 1) + Entry("FILE:LIST", 0, std::string("EC2!") + End()) + entry + End(),
       "Invalid archive type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Restore(c.pack);
      ADD_FAILURE() << "no error raised";
    } catch (const EBackupError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The busy flag is cleared on the throwing path as well.
    EXPECT_FALSE(reader_.Busy());
  }
}

TEST_F(BackupRestore, MissingArchiveGivesFalseWithoutAnyEvent) {
  EXPECT_FALSE(reader_.RestoreArchive(dir_ / "none.bck", out_));
  EXPECT_TRUE(progress_.empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BackupRestore, RestoreModesDecideByExistenceAndDate) {
  // The existing file is dated before or after the pack's kT1.
  const int32_t older = Dos(2020, 1, 1, 8, 0, 0), newer = Dos(2025, 1, 1, 8, 0, 0);
  enum Existing { kNone, kOlder, kNewer };
  struct Case {
    TRestoreMode mode;
    Existing existing;
    bool restored;
  } cases[] = {
      {rmAll, kNone, true},          {rmAll, kNewer, true},
      {rmNoOverwrite, kNone, true},  {rmNoOverwrite, kOlder, false},
      {rmNewer, kNone, true},        {rmNewer, kOlder, true},
      {rmNewer, kNewer, false},      {rmExisting, kNone, false},
      {rmExisting, kNewer, true},    {rmExistingNewer, kNone, false},
      {rmExistingNewer, kOlder, true}, {rmExistingNewer, kNewer, false},
  };
  // Per the cases, rmNoOverwrite writes only where no file exists, rmNewer where it is missing or
  // older, rmExisting only over an existing file, and rmExistingNewer only over an older one.
  const std::string pack = WritePack("", {{"t.rmf", "new", kT1, true}}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " existing " << c.existing);
    const std::string target = out_ + "/t.rmf";
    fs::remove(target);
    if (c.existing != kNone) {
      WriteFile(target, "old");
      ASSERT_TRUE(SetFileDateDos(target, c.existing == kOlder ? older : newer));
    }
    reader_.RestoreMode = c.mode;
    // The restore returns true even when the mode skips the only file.
    EXPECT_TRUE(Restore(pack));
    // A skipped file leaves the old content, or no file, which reads back here as empty.
    EXPECT_EQ(ReadFile(target), c.restored ? "new" : (c.existing == kNone ? "" : "old"));
    EXPECT_EQ(reader_.FilesRestored(), c.restored ? 1 : 0);
  }
}

TEST_F(BackupRestore, EventsCanRedirectRefuseAndSeeRestoredFiles) {
  std::vector<std::string> restored;
  // The handler gets the destination path by reference: clearing doRestore skips the file, and
  // changing the path redirects it, with the missing folder created.
  reader_.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t fa, bool& doRestore) {
    EXPECT_EQ(fa, kT1);
    if (name.ends_with("skip.rmf")) doRestore = false;
    if (name.ends_with("move.rmf")) name = out_ + "/moved/here.rmf";
  };
  // Called only for written files, while their output stream is still open.
  reader_.OnFileRestored = [&](TBackupFile&, std::string& name, std::ofstream& stream) {
    EXPECT_TRUE(stream.is_open());
    restored.push_back(name);
  };
  std::vector<PackFile> files = {{"skip.rmf", "s", kT1}, {"move.rmf", "m", kT1}};
  ASSERT_TRUE(Restore(WritePack("", files, true)));
  EXPECT_EQ(FilesBelow(out_), std::set<std::string>{"moved/here.rmf"});
  EXPECT_EQ(restored, std::vector<std::string>{out_ + "/moved/here.rmf"});
}

TEST_F(BackupRestore, StopFromProgressEndsWithoutErrorAndDropsTheUnfinishedFile) {
  reader_.OnProgress = [](TBackupFile&, const std::string& name, int, bool& cont) {
    // Any per-file progress call stops the restore after the first chunk.
    if (!name.empty()) cont = false;
  };
  EXPECT_FALSE(Restore(WritePack("", {{"big.rmf", SampleData(40000, 5), kT1}}, false)));
  // A stop is no error: the code stays 0 and no event fires.
  EXPECT_EQ(reader_.ErrorCode(), 0);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(FilesBelow(out_).empty());
}

TEST_F(BackupRestore, ZeroTotalSizeReportsZeroPercent) {
  // A header total of 0 keeps every chunk's percent at 0; 20000 bytes make two chunks.
  std::string pack = Header("", 0) + Entry("a.rmf", kT1, Block(Chunked(SampleData(20000, 6), true))) + End();
  ASSERT_TRUE(Restore(pack));
  ASSERT_EQ(progress_.size(), 4u);  // two chunks, the end chunk, the closing call
  EXPECT_EQ(progress_[0].second, 0);
  EXPECT_EQ(progress_[2].second, 0);
  EXPECT_EQ(progress_[3].second, 100);
}

TEST_F(BackupRestore, OwnStreamIsReadInPlaceOfAFile) {
  std::istringstream stream(WritePack("", {{"a.rmf", "from stream", kT1}}, false));
  // With Stream set, the name ":STREAM" reads this stream instead of a file.
  reader_.Stream = &stream;
  ASSERT_TRUE(reader_.RestoreArchive(":STREAM", out_));
  EXPECT_EQ(ReadFile(out_ + "/a.rmf"), "from stream");
}

TEST(BackupFile, PublishedPropertiesAndErrorTexts) {
  TBackupFile reader;
  reader.SetVersion("9.99");
  // SetVersion is ignored; the version stays fixed.
  EXPECT_EQ(reader.Version(), "5.10");
  EXPECT_FALSE(reader.SetArchiveFlag);
  reader.SetBackupMode(bmIncremental);
  // Choosing incremental mode also sets SetArchiveFlag.
  EXPECT_TRUE(reader.SetArchiveFlag);
  EXPECT_EQ(reader.BackupMode(), bmIncremental);

  std::vector<std::string> shown;
  reader.Ui.ShowError = [&](const std::string& text) { shown.push_back(text); };
  // Codes 1 to 7 each show their text through Ui.ShowError.
  for (int code = 1; code <= 7; ++code) reader.ReportError(code);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Cannot read file", "Overwriting file failed", "Cannot read archive",
                       "Cannot write to archive", "Invalid archive type", "Compression error",
                       "Cannot create temporary file to save the file IDs"}));
}

}  // namespace
}  // namespace quillo
