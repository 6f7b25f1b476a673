/*
 * Checks WirteLogRec: each call appends one GBK line to the file named by its second argument
 * inside the given folder, stamped to the millisecond from the clock and ended by CR LF, with line
 * breaks in the text kept. The file gets mode 0600, and a missing folder raises EInOutError.
 */
#include "core/CourierLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/TempFolder.h"
#include "platform/DateTime.h"
#include "platform/InOutError.h"
#include "platform/TextCodec.h"

namespace quillo {
namespace {

TEST(WirteLogRec, AppendsOneGbkLinePerCallWithTheMillisecondStamp) {
  packtest::TempFolder folder;
  ScopedClock clock(EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 500));
  const std::string logPath = folder.str() + "/";
  WirteLogRec(logPath, "VIP0009", "连接失败--3");
  WirteLogRec(logPath, "VIP0009", "第二行\r\n不拆开");

  const std::string expected = "[2013-05-06 08:04:09.500] " + Utf8ToGbk("连接失败--3") + "\r\n" +
                               "[2013-05-06 08:04:09.500] " + Utf8ToGbk("第二行\r\n不拆开") +
                               "\r\n";
  EXPECT_EQ(packtest::ReadFile(folder / "VIP0009"), expected);
  struct stat st {};
  ASSERT_EQ(::stat((folder / "VIP0009").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the lines tell about the seller's accounts
}

TEST(WirteLogRec, AMissingLogFolderRaises) {
  packtest::TempFolder folder;
  EXPECT_THROW(WirteLogRec(folder.str() + "/Log/", "VIP0007", "x"), EInOutError);
}

}  // namespace
}  // namespace quillo
