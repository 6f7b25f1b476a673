/*
 * Checks the two log writers against files in a temporary folder. WriteLogFile replaces a named
 * file with the whole text as GBK lines, each ended by CRLF. WirteLogRec appends one time-stamped
 * GBK record per call. Each takes a folder path ending in '/' and raises when that folder is
 * missing.
 */
#include "core/text/LogFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/text/DateTime.h"
#include "platform/files/InOutError.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using testing::ReadFile;
using testing::TempFolder;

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
  // All cases write the same file, so each expected content also shows that a call replaces the
  // file rather than appending. Any of \r, \n or \r\n ends a line, empty text leaves an empty
  // file, and a character GBK cannot hold comes out as '?'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteLogFile(log.str() + "/", "ClipCapture", c.text);
    EXPECT_EQ(ReadFile(log / "ClipCapture"), c.file);
  }
}

TEST(WriteLogFile, StaysInTheLogFolderAndReportsAFolderThatIsMissing) {
  TempFolder log;
  // Each '/' in the name becomes '_' and a bare '..' gets a leading '_', so the file lands
  // directly in the log folder.
  WriteLogFile(log.str() + "/", "W_../../x/y", "dump");
  EXPECT_EQ(ReadFile(log / "W_.._.._x_y"), "dump\r\n");
  WriteLogFile(log.str() + "/", "..", "dump");
  EXPECT_EQ(ReadFile(log / "_.."), "dump\r\n");

  EXPECT_THROW(WriteLogFile(log / "missing/", "ClipCapture", "x"), EFCreateError);
}

TEST(WirteLogRec, AppendsOneGbkLinePerCallWithTheMillisecondStamp) {
  TempFolder folder;
  ScopedClock clock(EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 500));
  const std::string logPath = folder.str() + "/";
  WirteLogRec(logPath, "VIP0009", "连接失败--3");
  WirteLogRec(logPath, "VIP0009", "第二行\r\n不拆开");

  const std::string expected = "[2013-05-06 08:04:09.500] " + Utf8ToGbk("连接失败--3") + "\r\n" +
                               "[2013-05-06 08:04:09.500] " + Utf8ToGbk("第二行\r\n不拆开") +
                               "\r\n";
  EXPECT_EQ(ReadFile(folder / "VIP0009"), expected);
  struct stat st {};
  ASSERT_EQ(::stat((folder / "VIP0009").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the lines tell about the seller's accounts
}

TEST(WirteLogRec, AMissingLogFolderRaises) {
  TempFolder folder;
  EXPECT_THROW(WirteLogRec(folder.str() + "/Log/", "VIP0007", "x"), EInOutError);
}

}  // namespace
}  // namespace quillo
