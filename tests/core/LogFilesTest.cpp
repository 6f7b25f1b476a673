#include "core/LogFiles.h"

#include <gtest/gtest.h>

#include "core/TempFolder.h"

namespace quillo {
namespace {

using packtest::ReadFile;
using packtest::TempFolder;

TEST(WriteLogFile, WholeFileOfCrLfLinesInGbk) {
  struct Case {
    const char* text;
    std::string file;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\n\nc", "a\r\nb\r\n\r\nc\r\n"},
      {"收件人", "\xCA\xD5\xBC\xFE\xC8\xCB\r\n"},
      {"好😀!", "\xBA\xC3?!\r\n"},  // an emoji never stops a capture
  };
  TempFolder log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteLogFile(log.str() + "/", "ClipCapture", c.text);
    EXPECT_EQ(ReadFile(log / "ClipCapture"), c.file);
  }
}

TEST(WriteLogFile, StaysInTheLogFolderAndReportsAFolderThatIsMissing) {
  TempFolder log;
  WriteLogFile(log.str() + "/", "W_../../x/y", "dump");
  EXPECT_EQ(ReadFile(log / "W_.._.._x_y"), "dump\r\n");
  WriteLogFile(log.str() + "/", "..", "dump");
  EXPECT_EQ(ReadFile(log / "_.."), "dump\r\n");

  EXPECT_THROW(WriteLogFile(log / "missing/", "ClipCapture", "x"), EFCreateError);
}

}  // namespace
}  // namespace quillo
