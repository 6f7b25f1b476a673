/*
 * Tests the message, input and folder dialogs, the text helpers, the file-mask and deletion
 * helpers, the private temp folder and the program starters. Dialog tests install ScriptedPrompts
 * for their scope, so each scripted answer serves one call in order, and History records what each
 * call showed. Text tests run tables of cases: splitting, HTML entity decoding into GBK, decimal
 * rounding and day-number dates. TempDirTest points TMPDIR at a fresh folder and puts the old
 * value back afterwards. The program tests start real programs through sh and check exit codes and
 * arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/text/qmvfun.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// ShowMsg defaults to the caption "提示" and flags 64, the information icon. AskOK adds OK/Cancel
// for 65 and returns true only for IDOK. An explicit caption and flags are passed through
// unchanged.
TEST(Dialogs, MessagesAndQuestionsCarryTheProgramsCaptionAndFlags) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("系统设置成功")
      .ExpectMessage("是否进行恢复打印偏移设置", IDOK)
      .ExpectMessage("是否进行恢复打印偏移设置", IDCANCEL)
      .ExpectMessage("x");
  ShowMsg("系统设置成功");
  EXPECT_TRUE(AskOK("是否进行恢复打印偏移设置"));
  EXPECT_FALSE(AskOK("是否进行恢复打印偏移设置"));
  ShowMsg("x", "标题", 16);
  ASSERT_TRUE(prompts.AllAnswered());
  const auto& shown = prompts.History();
  EXPECT_EQ(shown[0].caption, "提示");
  EXPECT_EQ(shown[0].flags, 64);
  EXPECT_EQ(shown[1].flags, 65);
  EXPECT_EQ(shown[3].caption, "标题");
  EXPECT_EQ(shown[3].flags, 16);
}

// InputText presets the edit with the current value, limits it to 255 characters, and changes the
// value only on OK. The second call asks for a password. On cancel, InputTextDef still sets the
// value, to its default, which it also presets.
TEST(Dialogs, InputTextChangesTheValueOnlyOnOk) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectInput("规则一", "如：规则一").ExpectInput(std::nullopt).ExpectInput(std::nullopt);
  std::string value = "old";
  EXPECT_TRUE(InputText("输入匹配规则名称", "如：规则一", false, value));
  EXPECT_EQ(value, "规则一");
  EXPECT_FALSE(InputText("密码", "请输入密码", true, value));
  EXPECT_EQ(value, "规则一");
  InputTextDef("c", "p", false, "默认", value);
  EXPECT_EQ(value, "默认");
  ASSERT_TRUE(prompts.AllAnswered());
  EXPECT_EQ(prompts.History()[0].start, "old");  // the edit is preset with the value
  EXPECT_EQ(prompts.History()[0].maxLength, 255);
  EXPECT_TRUE(prompts.History()[1].password);
  EXPECT_EQ(prompts.History()[2].start, "默认");
}

// Cancel leaves the folder as it was.
TEST(Dialogs, SelectFolderStartsAtAndReturnsTheFolder) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectFolder("/data/导出").ExpectFolder(std::nullopt);
  std::string folder = "/home";
  EXPECT_TRUE(SelectFolder("选择文件夹", folder));
  EXPECT_EQ(folder, "/data/导出");
  EXPECT_FALSE(SelectFolder("选择文件夹", folder));
  EXPECT_EQ(folder, "/data/导出");
  EXPECT_EQ(prompts.History()[0].start, "/home");
}

// SplitText keeps only pieces ended by a separator. ",," gives two empty pieces, and text with no
// separator, or an empty separator, gives nothing. An index past the end gives the default, but a
// negative one raises out_of_range.
TEST(Texts, SplitTextAndListItemOrDefault) {
  struct Case { const char* text; const char* sep; std::vector<std::string> expected; };
  const Case cases[] = {
      {"a,b,c", ",", {"a", "b"}},  // text after the last separator is not added
      {"a,b,c,", ",", {"a", "b", "c"}},
      {",,", ",", {"", ""}},
      {"a##b##", "##", {"a", "b"}},
      {"abc", ",", {}},
      {"abc", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.sep), c.expected) << c.text;

  const std::vector<std::string> list{"x", "y"};
  EXPECT_EQ(ListItemOrDefault(list, 1, "---"), "y");
  EXPECT_EQ(ListItemOrDefault(list, 2, "---"), "---");
  EXPECT_THROW(ListItemOrDefault(list, -1, "---"), std::out_of_range);
}

// References are decimal or hexadecimal with "x" or "X", and each ";" closes one. Text that is not
// a number stays, minus the "&#" and ";". A character GBK lacks becomes "?".
TEST(Texts, DecodeHtmlEntities) {
  struct Case { const char* text; const char* decoded; };
  const Case cases[] = {
      {"&#20013;&#22269;", "中国"},
      {"&#20013;&#22269", "中&#22269"},           // what follows the last ";" stays as it is
      {"收件人:&#24352;三;", "收件人:张三"},
      {"&#x4E2D;&#X56FD;", "中国"},              // hexadecimal reads as an integer too
      {"a&#x;b", "axb"},                          // not a number: kept without "&#" and ";"
      {"a&#xyz;b", "axyzb"},
      {"a;b;c", "abc"},                           // ";" without a reference is dropped
      {"no references", "no references"},
      {"&#65;&#66;tail", "ABtail"},
      {"&#128512;", "?"},                         // a 16-bit code unit, here a lone surrogate half
      {"&#9731;&#12354;", "?あ"},                  // GBK has no snowman; it has hiragana
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.text), c.decoded) << c.text;
}

// Rounding works on the decimal text, so 1.005, stored just below 1.005 in binary, still gives
// 1.01. Halves go away from zero (-2.5 to -3). Negative digits act like 0 (4.6 to 5), and 1e20
// stays unchanged.
TEST(Texts, RoundDecimalsRoundsTheDecimalTextHalfAwayFromZero) {
  struct Case { int digits; double x; double expected; };
  const Case cases[] = {
      {2, 1.005, 1.01},   {2, 2.675, 2.68},    {2, -1.005, -1.01}, {2, 1.234, 1.23},
      {0, 2.5, 3.0},      {0, -2.5, -3.0},     {3, 0.0005, 0.001}, {2, 0.004, 0.0},
      {1, 0.95, 1.0},     {2, 9.995, 10.0},    {2, 123456789.125, 123456789.13},
      {2, 1e20, 1e20},    {-1, 4.6, 5.0},      {2, 0.1 + 0.2, 0.3},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RoundDecimals(c.digits, c.x), c.expected) << c.digits << " " << c.x;
  }
}

// Day 0 is 1899-12-30, and the fraction is the time of day: 0.33621527778 × 86400 is 29049 s,
// which is 08:04:09. For -1.25 the date part is -1 and the time uses 0.25, giving 06:00. Day 60 is
// 1900-02-28.
TEST(Texts, DateTexts) {
  struct Case { double dateTime; const char* date; const char* dateTime_; };
  const Case cases[] = {
      {0.0, "1899-12-30", "1899-12-30 00:00:00"},
      {25569.0, "1970-01-01", "1970-01-01 00:00:00"},
      {41400.33621527778, "2013-05-06", "2013-05-06 08:04:09"},
      {46368.75, "2026-12-12", "2026-12-12 18:00:00"},
      {60.0, "1900-02-28", "1900-02-28 00:00:00"},
      {-1.25, "1899-12-29", "1899-12-29 06:00:00"},
      {0.9999999999, "1899-12-31", "1899-12-31 00:00:00"},  // rounds to the next midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateToText(c.dateTime), c.date) << c.dateTime;
    EXPECT_EQ(DateTimeToText(c.dateTime), c.dateTime_) << c.dateTime;
  }
}

// Matching ignores case. "*.*" also matches names without a dot, and "?" takes exactly one
// character, a Chinese character included. A mask ending in "." matches only names with no
// extension, and "abc.*" matches "abc".
TEST(Files, FileMasksMatchAsOnThePlatform) {
  struct Case { const char* name; const char* mask; bool match; };
  const Case cases[] = {
      {"report.rmp", "*.*", true},   {"noext", "*.*", true},       {"a.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false}, {"ab.txt", "?.txt", false},   {"a.txt", "?.txt", true},
      {"快递.txt", "??.TXT", true},  {"abc", "abc.*", true},       {"abc.d", "abc.", false},
      {"abc", "abc.", true},         {"x.rmp", "*", true},         {"aXbXc", "a*b*c", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Files, DeleteFilesInDirDeletesMatchingFilesAndPassesOverFolders) {
  testing::TempFolder folder;
  const fs::path dir = folder.str();
  for (const char* name : {"a.TXT", "b.txt", "c.doc", "noext"}) std::ofstream(dir / name) << "x";
  fs::create_directory(dir / "sub.txt");
  std::ofstream(dir / "sub.txt" / "inner.txt") << "x";

  // The folder "sub.txt" matches the mask but is passed over, and its content stays.
  DeleteFilesInDir(dir.string(), "*.txt");
  EXPECT_FALSE(fs::exists(dir / "a.TXT"));
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_TRUE(fs::exists(dir / "c.doc"));
  EXPECT_TRUE(fs::exists(dir / "sub.txt" / "inner.txt"));

  // A trailing separator on the folder is accepted.
  DeleteFilesInDir(dir.string() + "/", "*.*");
  EXPECT_FALSE(fs::exists(dir / "c.doc"));
  EXPECT_FALSE(fs::exists(dir / "noext"));
  EXPECT_TRUE(fs::exists(dir / "sub.txt" / "inner.txt"));
  DeleteFilesInDir((dir / "missing").string(), "*.*");  // nothing to do, nothing raised
}

// SetUp points TMPDIR at a fresh folder, with a trailing slash, and remembers whether and how it
// was set. TearDown restores the old value or unsets it, so later tests see the original
// environment.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = folder_.str();
    const char* old = std::getenv("TMPDIR");
    if (old) saved_ = old;
    hadOld_ = old != nullptr;
    ::setenv("TMPDIR", (base_.string() + "/").c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) {
      ::setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  testing::TempFolder folder_;
  fs::path base_;
  std::string saved_;
  bool hadOld_ = false;
};

// The folder lies directly under TMPDIR, has mode 0700 and no trailing slash, and the same path
// comes back on each call. Once opened to 0777, the next call resets it to 0700.
TEST_F(TempDirTest, IsAPrivateFolderWithoutTrailingSeparator) {
  const std::string dir = GetTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_EQ(fs::path(dir).parent_path(), base_);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(GetTempDir(), dir);  // the same folder every time

  ::chmod(dir.c_str(), 0777);  // opened up by someone: closed again before use
  EXPECT_EQ(GetTempDir(), dir);
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A symlink placed at quillo-<uid> is not followed. A different real directory with mode 0700 is
// returned instead.
TEST_F(TempDirTest, NeverUsesALinkPlantedUnderItsName) {
  const fs::path target = base_ / "elsewhere";
  fs::create_directory(target);
  const fs::path planted = base_ / ("quillo-" + std::to_string(::getuid()));
  fs::create_directory_symlink(target, planted);
  const std::string dir = GetTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(fs::path(dir), planted);
  EXPECT_FALSE(fs::is_symlink(dir));
  struct stat st {};
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A program killed by SIGTERM gives 128 + 15 = 143. A command that cannot start, or an empty one,
// gives -1.
TEST(Programs, RunAndWaitReturnsTheExitCodeOrMinusOne) {
  struct Case { const char* commandLine; int code; };
  const Case cases[] = {
      {"sh -c \"exit 3\"", 3},
      {"true", 0},
      {"sh -c \"kill -TERM $$\"", 128 + 15},
      {"/no/such/program --flag", -1},  // fails to start: nothing to wait for
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunAndWait(c.commandLine, 0), c.code) << c.commandLine;
}

// The arguments are split without a shell: ";" reaches sh as plain text, and outside quotes a
// backslash stays and does not join "-rf". Inside quotes \" gives a literal quote. sh takes "sh"
// as $0, so $@ starts at "two words".
TEST(Programs, RunAndWaitPassesQuotedArgumentsWithoutAShell) {
  testing::TempFolder folder;
  const fs::path dir = folder.str();
  const fs::path out = dir / "args.txt";
  const std::string cmd = "sh -c \"printf '%s|' \\\"$@\\\" > '" + out.string() +
                          "'\" sh \"two words\" ;rm\\ -rf \"a\\\"quote\"";
  EXPECT_EQ(RunAndWait(cmd), 0);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "two words|;rm\\|-rf|a\"quote|");
}

TEST(Programs, RunFileStartsAnExecutableWithItsParameters) {
  testing::TempFolder folder;
  const fs::path dir = folder.str();
  const fs::path script = dir / "tool.sh";
  const fs::path marker = dir / "ran.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  // The quoted parameter arrives as one argument, "hello there".
  RunFile(script.string(), "\"hello there\"");
  // RunFile does not wait; give the program a moment to finish.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(marker);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "hello there");
}

TEST(Programs, SystemDirIsAnExistingFolder) {
  // The folder must exist and come back without a trailing slash.
  const std::string dir = GetSystemDir();
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_NE(dir.back(), '/');
}

}  // namespace
}  // namespace quillo
