#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/IniFiles.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.str();
    path_ = dir_ / "QuilloSet.ini";
    original_ = ReadBytes(fs::path(QUILLO_FIXTURES) / "WindowsSettings.ini");
    WriteBytes(path_, original_);
  }

  // The fixture with one line replaced, in GBK.
  std::string OriginalWith(const std::string& oldLine, const std::string& newLine) const {
    std::string expected = original_;
    std::string from = Utf8ToGbk(oldLine), to = Utf8ToGbk(newLine);
    auto at = expected.find(from);
    EXPECT_NE(at, std::string::npos) << oldLine;
    return expected.replace(at, from.size(), to);
  }

  testing::TempFolder temp_;
  fs::path dir_, path_;
  std::string original_;
};

TEST_F(IniFileTest, ReadsAWindowsWrittenFileAsThePlatformDoes) {
  TIniFile ini(path_.string());
  struct Case { const char* section; const char* key; const char* expected; };
  const Case cases[] = {
      {"PNCB", "CMarkEdit", "1"},          // first of two [PNCB] sections wins
      {"pncb", "CGGMEMO", "0"},            // names without case, blanks around "=" trimmed
      {"PCCB", "NoShowReport", "1"},       // first of duplicate keys wins
      {"PCCB", "SHOWYDHWIN", "1"},
      {"OTHER", "NJDW", "件"},             // GBK value comes back as UTF-8
      {"OTHER", "KFA", "["},
      {"OTHER", "NJFilte", "  包邮  "},     // outer quotes removed, inner blanks kept
      {"SMS", "MB", "亲，您的宝贝已发出，快递单号：{单号}"},
      {"ExtraTool", "Path", "C:\\Program Files\\Tool\\tool.exe"},
      {"廬山快递", "LAST", "擺0001"},       // "]" and "[" as GBK trail bytes
      {"PNCB", "Missing", "default"},
      {"NoSuchSection", "CMarkEdit", "default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(ini.ValueExists("pccb", "autotx"));
  EXPECT_FALSE(ini.ValueExists("PCCB", "CMarkEdit"));
  EXPECT_TRUE(ini.SectionExists("extratool"));
}

TEST_F(IniFileTest, IntegersAndBooleansUseThePlatformsIntegerReading) {
  TIniFile ini(path_.string());
  EXPECT_EQ(ini.ReadInteger("OTHER", "XDigits", 7), 31);     // "0x1F"
  EXPECT_EQ(ini.ReadInteger("PCCB", "AutoTX", 7), 7);        // not a number: default
  EXPECT_EQ(ini.ReadInteger("PCCB", "Missing", -1), -1);
  EXPECT_FALSE(ini.ReadBool("PNCB", "CGGMemo", true));
  EXPECT_TRUE(ini.ReadBool("OTHER", "XDigits", false));      // any non-zero is true
  EXPECT_TRUE(ini.ReadBool("PCCB", "AutoTX", true));         // not a number: default
  EXPECT_FALSE(ini.ReadBool("PCCB", "AutoTX", false));
}

TEST_F(IniFileTest, ChangingOneKeyKeepsEveryOtherByte) {
  TIniFile ini(path_.string());
  ini.WriteString("pncb", "cggmemo", "1");
  EXPECT_EQ(ReadBytes(path_), OriginalWith("cggmemo = 0 \r\n", "cggmemo=1\r\n"));

  WriteBytes(path_, original_);
  ini.WriteString("OTHER", "NJDW", "个");
  EXPECT_EQ(ReadBytes(path_), OriginalWith("NJDW=件\r\n", "NJDW=个\r\n"));

  // Writing the value already there leaves the file as it was.
  WriteBytes(path_, original_);
  ini.WriteString("OTHER", "KFA", "[");
  EXPECT_EQ(ReadBytes(path_), original_);
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd) {
  TIniFile ini(path_.string());
  ini.WriteBool("PCCB", "CLOSEAPP", true);
  ini.WriteInteger("WK2", "FKBox", -1);
  const std::string expected =
      OriginalWith("AutoTX=abc\r\n", "AutoTX=abc\r\nCLOSEAPP=1\r\n") + "[WK2]\r\nFKBox=-1\r\n";
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_EQ(ini.ReadInteger("wk2", "fkbox", 0), -1);
}

TEST_F(IniFileTest, HandEditedLineEndingsAndBlankLinesStayAsFound) {
  struct Case { const char* before; const char* section; const char* key; const char* value; const char* after; };
  const Case cases[] = {
      // LF-only lines keep LF; a last line without an ending gains CRLF before the new line
      {"[A]\nx=1\n[B]\r\ny=2", "B", "z", "3", "[A]\nx=1\n[B]\r\ny=2\r\nz=3\r\n"},
      {"[A]\nx=1\n[B]\r\ny=2", "a", "X", "5", "[A]\nx=5\n[B]\r\ny=2"},
      // a new key goes before the blank lines that separate sections
      {"[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n"},
      {"[A]\r\n\r\n", "A", "y", "2", "[A]\r\ny=2\r\n\r\n"},
      // comments and lines without "=" are kept; keys before any section belong to none
      {"k=0\r\n;note\r\n[A]\r\njunk\r\n", "A", "k", "1", "k=0\r\n;note\r\n[A]\r\njunk\r\nk=1\r\n"},
      {"", "A", "k", "", "[A]\r\nk=\r\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(path_, c.before);
    TIniFile(path_.string()).WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadBytes(path_), c.after) << c.before;
  }
}

TEST_F(IniFileTest, ListsSectionsKeysAndValues) {
  TIniFile ini(path_.string());
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"PNCB", "pccb", "OTHER", "SMS", "ExtraTool", "廬山快递"}));
  EXPECT_EQ(ini.ReadSection("PCCB"),
            (std::vector<std::string>{"NoShowReport", "SHOWYDHWIN", "AutoTX"}));
  EXPECT_EQ(ini.ReadSectionValues("pncb"),
            (std::vector<std::string>{"CMarkEdit=1", "cggmemo=0", "JJDATE=1"}));
  EXPECT_TRUE(ini.ReadSection("Nothing").empty());
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  TIniFile ini(path_.string());
  ini.DeleteKey("SMS", "MB");
  EXPECT_EQ(ReadBytes(path_), OriginalWith("MB=亲，您的宝贝已发出，快递单号：{单号}\r\n", ""));
  ini.EraseSection("pncb");  // both [PNCB] sections go
  EXPECT_FALSE(ini.SectionExists("PNCB"));
  EXPECT_EQ(ini.ReadString("PCCB", "NoShowReport", ""), "1");
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsCreatedByTheFirstWrite) {
  TIniFile ini((dir_ / "KDDHSET.ini").string());
  EXPECT_EQ(ini.ReadString("EMS", "LAST", "none"), "none");
  EXPECT_TRUE(ini.ReadBool("CHECK", "CB1", true));
  ini.EraseSection("EMS");
  EXPECT_FALSE(fs::exists(dir_ / "KDDHSET.ini"));
  ini.WriteString("顺丰", "LAST", "123456789012");
  EXPECT_EQ(ReadBytes(dir_ / "KDDHSET.ini"), Utf8ToGbk("[顺丰]\r\nLAST=123456789012\r\n"));
}

TEST_F(IniFileTest, TextThatCannotBeStoredIsRefusedAndTheFileKept) {
  TIniFile ini(path_.string());
  struct Case { const char* section; const char* key; const char* value; };
  const Case cases[] = {
      {"SMS", "MB", "笑\xF0\x9F\x98\x80"},  // an emoji has no GBK form
      {"SMS", "MB", "line one\r\nEVIL=1"},
      {"SMS", "A=B", "x"},
      {"SMS", "[X]", "x"},
      {"SMS", "", "x"},
      {"S]X", "K", "x"},
      {"S\nX", "K", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException) << c.key << c.value;
  }
  EXPECT_EQ(ReadBytes(path_), original_);
}

TEST_F(IniFileTest, ReplacesTheFileAtomicallyKeepingItsMode) {
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  TIniFile ini(path_.string());
  for (int i = 0; i < 5; ++i) ini.WriteInteger("PrintPC", "20260101", i);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file may stay behind";
}

TEST_F(IniFileTest, ABatchIsWrittenWholeOrNotAtAll) {
  TIniFile ini(path_.string());
  EXPECT_THROW(ini.WriteStrings({{"STDZMD", "JJName", "A"}, {"STDZMD", "JJTel", "1\r\nX=2"}}),
               EIniFileException);
  EXPECT_EQ(ReadBytes(path_), original_);
  ini.WriteStrings({{"STDZMD", "JJName", "A"}, {"YTDZMD", "custid", "B"}});
  EXPECT_EQ(ini.ReadString("STDZMD", "JJName", ""), "A");
  EXPECT_EQ(ini.ReadString("YTDZMD", "custid", ""), "B");
}

TEST_F(IniFileTest, OwnerOnlyAppliesToAFileTheWriteCreates) {
  TIniFile fresh((dir_ / "new.ini").string());
  fresh.SetOwnerOnly(true);
  fresh.WriteString("S", "K", "v");
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  TIniFile existing(path_.string());
  existing.SetOwnerOnly(true);
  existing.WriteString("S", "K", "v");
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(IniFileTest, WriteIntoAMissingFolderRaises) {
  TIniFile ini((dir_ / "no-such-folder" / "QuilloSet.ini").string());
  EXPECT_THROW(ini.WriteBool("PCCB", "CLOSEAPP", true), EIniFileException);
  EXPECT_EQ(ini.ReadString("PCCB", "CLOSEAPP", "d"), "d");
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// A file edited by hand on Linux: UTF-8, with or without a byte-order mark.
// It reads as UTF-8 (the mark is no part of the first section's name) and a
// write stores it in GBK, without the mark, every other line kept.
TEST(IniFileEncodings, Utf8AndMarkedFilesReadAsUtf8AndAreWrittenBackInGbk) {
  const std::string text = "[OTHER]\r\nNJDW=箱\r\n; 手工编辑\r\n[SMS]\r\nMB=您好\r\n";
  for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
    testing::TempFolder temp;
    const auto path = temp.str() + "/QuilloSet.ini";
    WriteBytes(path, prefix + text);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("OTHER", "NJDW", "件"), "箱");
    EXPECT_EQ(ini.ReadString("SMS", "MB", ""), "您好");
    ini.WriteString("OTHER", "KFA", "【");
    EXPECT_EQ(ReadBytes(path), Utf8ToGbk("[OTHER]\r\nNJDW=箱\r\n; 手工编辑\r\nKFA=【\r\n[SMS]\r\nMB=您好\r\n"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"OTHER", "SMS"}));
  }
}

TEST(IniFileEncodings, AValueGbkCannotHoldNamesItsKey) {
  testing::TempFolder temp;
  TIniFile ini(temp.str() + "/QuilloSet.ini");
  try {
    ini.WriteStrings({{"OTHER", "NJDW", "件"}, {"SMS", "MB", "表情😀"}});
    FAIL() << "the write went through";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Reason(), EIniFileException::TReason::NotStorable);
    EXPECT_EQ(e.Ident(), "MB");
  }
  EXPECT_FALSE(fs::exists(temp.str() + "/QuilloSet.ini"));
}

// A settings file that is a symbolic link: the write replaces the target's
// content and the link stays a link.
TEST(IniFileLinks, WritesGoThroughALinkToItsTarget) {
  testing::TempFolder temp;
  const std::string target = temp.str() + "/real.ini", link = temp.str() + "/QuilloSet.ini";
  WriteBytes(target, "[OTHER]\r\nNJDW=1\r\n");
  fs::create_symlink("real.ini", link);
  TIniFile(link).WriteString("OTHER", "NJDW", "2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "[OTHER]\r\nNJDW=2\r\n");
  EXPECT_EQ(TIniFile(link).ReadString("OTHER", "NJDW", ""), "2");
}

// A read-only settings file is never replaced (the folder would let a
// rename do it): the write is refused as such and the file stays.
TEST(IniFileLinks, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  testing::TempFolder temp;
  const std::string path = temp.str() + "/QuilloSet.ini";
  WriteBytes(path, "[OTHER]\r\nNJDW=1\r\n");
  fs::permissions(path, fs::perms::owner_read);
  try {
    TIniFile(path).WriteString("OTHER", "NJDW", "2");
    FAIL() << "the write went through";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Reason(), EIniFileException::TReason::ReadOnlyFile);
  }
  EXPECT_EQ(ReadBytes(path), "[OTHER]\r\nNJDW=1\r\n");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read);
}

}  // namespace
}  // namespace quillo
