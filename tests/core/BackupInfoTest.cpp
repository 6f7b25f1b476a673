/*
 * Checks ReadArchiveInfo, which reads a pack's title, its total size and, when the first entry is
 * the file list, the listed names, without restoring anything. The fixture collects every OnError
 * code, and the list and title start as "stale" so each test can see whether the call wrote them.
 * A missing archive returns quietly, an archive that cannot be opened reports beCannotReadArchive
 * and throws EAbort, and a damaged header or list reports beInvalidArchiveType.
 */
#include <gtest/gtest.h>

#include "PackWriter.h"
#include "core/pack/backup.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using namespace packtest;
using testing::TempFolder;
using testing::WriteFile;

class BackupInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_.OnError = [this](TBackupFile&, int code, const std::string&) { errors_.push_back(code); };
  }
  TempFolder dir_;
  std::string archive_ = dir_ / "pack.bck";
  TBackupFile reader_;
  std::vector<int> errors_;
  std::vector<std::string> list_{"stale"};
  std::string title_ = "stale";
};

TEST_F(BackupInfo, ReadsTitleSizesAndFileList) {
  std::vector<PackFile> files = {{Utf8ToGbk("申通@申通.rmf"), "abc", 0}, {"b#FHD.rmf", "de", 0}};
  WriteFile(archive_, WritePack(Utf8ToGbk("快递单模板"), files, true));
  reader_.ReadArchiveInfo(archive_, &list_, title_);
  EXPECT_EQ(title_, "快递单模板");
  // The total is the sum of the file sizes, 3 plus 2 bytes.
  EXPECT_EQ(reader_.TotalSize(), 5);
  EXPECT_EQ(list_, (std::vector<std::string>{"申通@申通.rmf", "b#FHD.rmf"}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BackupInfo, ListOnlyWhenFirstEntryIsTheFileList) {
  WriteFile(archive_, WritePack("t", {{"a.rmf", "abc", 0}}, false));
  reader_.ReadArchiveInfo(archive_, &list_, title_);
  EXPECT_EQ(title_, "t");
  // Without a leading file list the list keeps its old content, while the title is still read.
  EXPECT_EQ(list_, std::vector<std::string>{"stale"});
  reader_.ReadArchiveInfo(archive_, nullptr, title_);  // no list wanted
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BackupInfo, MissingArchiveReturnsQuietly) {
  reader_.ReadArchiveInfo(dir_ / "none.bck", &list_, title_);
  // The title is cleared even though the archive is missing.
  EXPECT_EQ(title_, "");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BackupInfo, UnopenableArchiveReportsAndAbortsSilently) {
  // The own stream when none is set stands for an archive that cannot be opened.
  EXPECT_THROW(reader_.ReadArchiveInfo(":STREAM", &list_, title_), EAbort);
  EXPECT_EQ(errors_, std::vector<int>{beCannotReadArchive});
}

TEST_F(BackupInfo, DamagedHeaderOrListReportsInvalidArchiveType) {
  std::string list = Entry("FILE:LIST", 0, Block({Stored("a.rmf\r\n")}));
  struct Case {
    const char* what;
    std::string pack;
  } cases[] = {
      {"truncated header", Header("title", 1).substr(0, 7)},
      {"huge title length", Int32(1 << 30) + "x"},
      {"no first entry", Header("t", 1)},
      {"bad list magic", Header("t", 1) + Entry("FILE:LIST", 0, Block({Stored("a")}, "EC1\0")) + End()},
      {"damaged list stream", Header("t", 1) + Entry("FILE:LIST", 0, kMagic + Int32(3) + "xyz" + End())},
      {"list over its limit", Header("t", 1) + Name("FILE:LIST") + Int32(0) + kMagic +
                                  [] {
                                    std::string chunks;
                                    // Three hundred chunks of 16384 bytes, 4915200 bytes of list
                                    // text in all.
                                    for (int i = 0; i < 300; ++i) chunks += Int32(-16384) + std::string(16384, 'n');
                                    return chunks;
                                  }() + End()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    list_ = {"stale"};
    WriteFile(archive_, c.pack);
    reader_.ReadArchiveInfo(archive_, &list_, title_);
    EXPECT_EQ(reader_.ErrorCode(), beInvalidArchiveType);
    EXPECT_EQ(errors_, std::vector<int>{beInvalidArchiveType});
    // On every kind of damage the list keeps its old content.
    EXPECT_EQ(list_, std::vector<std::string>{"stale"});
  }
}

}  // namespace
}  // namespace quillo
