// The web page helpers of the data module on a scripted browser and a
// virtual clock: waits, page sources with retries and late content, captcha
// pages, the seller's nick.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataModuleFixture.h"
#include "core/datamodule/PageWait.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/text/TextCodec.h"

namespace quillo::datamtest {
namespace {

// The pump's counter starts at 0xFFFFFF00, so a 500 ms wait runs through the wrap and should end
// at counter 244 (0xFFFFFF00 + 500 less 2^32). The wait has to count elapsed time rather than
// compare raw counter values. The check allows up to 10 ms of pump passes beyond the 500.
TEST(QmvWaitTime, ReturnsAfterTheTimeAcrossTheCounterWrap) {
  TVirtualEventPump pump(0xFFFFFF00u);  // 256 ms before the counter wraps
  ScopedEventPump installed(pump);
  TDataModule1::QmvWaitTime(500);
  EXPECT_GT(pump.Elapsed(), 500u);
  EXPECT_LE(pump.Elapsed(), 510u);
}

// The list is cleared first, so "old" is gone. "c" has no separator after it and is dropped. A
// non-empty fourth argument goes in front as the first item.
TEST(LoadAList, TakesThePiecesEndedByTheSeparatorAfterTheFirstItem) {
  std::vector<std::string> items{"old"};
  TDataModule1::LoadAList(items, "a#b#c", '#', "");
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b"}));
  TDataModule1::LoadAList(items, "a#b#c", '#', "全部");
  EXPECT_EQ(items, (std::vector<std::string>{"全部", "a", "b"}));
}

// A page with the captcha text gives 1, the busy text gives 2, and anything else gives 0. The
// third case puts both texts in one page and shows that the captcha text wins.
TEST(IsNeedYzm, TellsCaptchaFromBusyPages) {
  EXPECT_EQ(TDataModule1::isneedyzm("<p>看不清换一张</p>"), 1);
  EXPECT_EQ(TDataModule1::isneedyzm("<p>客官别急，马上就好</p>"), 2);
  EXPECT_EQ(TDataModule1::isneedyzm("客官别急，马上就好 ... 看不清换一张"), 1);
  EXPECT_EQ(TDataModule1::isneedyzm("<p>订单详情</p>"), 0);
}

TEST(GetWebUserTb, FindsTheNickInEachAnchorForm) {
  struct Case {
    const char* text;
    const char* nick;
  } cases[] = {
      {"<A class=user-nick href=\"x\" target=_top> 店主甲 </A>", "店主甲"},
      {"<A class=\"j_UserNick sn-user\" target=_top>店主乙</A>", "店主乙"},
      {"<a class=\"j_UserNick sn-user\" href=\"//i.example\" target=\"_top\">店主丙</a>", "店主丙"},
      {"<a class=\"user-nick\" target=\"_top\">店主丁</a>", "店主丁"},
      // Upper-case anchor with the quoted target form gives no nick.
      {"<A class=user-nick target=\"_top\">店主戊</A>", ""},
      {"QMVRRALLWEBSx.htmQMVRRALLWEBE<div>请登录</div> and ", ""},
  };
  // The nick comes back trimmed, as the spaces in the first case show. The last case is a login
  // page with the wrapped-page markers, and it gives no nick.
  for (const Case& c : cases) EXPECT_EQ(TDataModule1::getwebuser_tb(c.text), c.nick) << c.text;
}

// Each test gets its own virtual pump, installed through the member after it and uninstalled
// before the pump is destroyed, since members are destroyed in reverse order. SetUp creates the
// Log folder because a placeholder that is never filled leaves its dump there.
class GetWebSourceTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
  }
  TVirtualEventPump pump;
  ScopedEventPump installed{pump};
  TFakeBrowser browser;
};

TEST_F(GetWebSourceTest, NoDocumentGivesEmptyAtOnce) {
  // Nothing has been navigated, so there is no document: the call returns without a single pump
  // pass.
  EXPECT_EQ(dm->GetWebSource(browser, "关于", ""), "");
  EXPECT_EQ(pump.Passes(), 0u);
}

// Every read fails, so each of the nine attempts tries the body and then the "page" element and
// pauses 300 ms. Nine pauses make at least 2700 ms, and the check allows under 20 ms of overhead
// per pause.
TEST_F(GetWebSourceTest, NineFailingReadsGiveEmptyAfterNinePauses) {
  browser.Pages["http://m.test/a"] = "关于";
  browser.Navigate("http://m.test/a");
  browser.ReadsFail = true;
  EXPECT_EQ(dm->GetWebSource(browser, "", ""), "");
  EXPECT_EQ(browser.Reads(), 18);  // body, then "page", nine times
  EXPECT_GE(pump.Elapsed(), 9u * 300u);
  EXPECT_LT(pump.Elapsed(), 9u * 320u);
}

// Only the first body read fails. The fallback returns the page element's inner text alone,
// without the <body> wrapper that the other tests get.
TEST_F(GetWebSourceTest, AReadThatFailsFallsBackToThePageElement) {
  browser.Pages["http://m.test/a"] = "<div id=\"page\">关于我们</div>";
  browser.Navigate("http://m.test/a");
  browser.FailingReads = 1;
  EXPECT_EQ(dm->GetWebSource(browser, "", ""), "关于我们");
}

// Reads come about 300 ms apart, so the pattern set at 600 ms is seen within the next pause. That
// keeps the elapsed time under 900.
TEST_F(GetWebSourceTest, WaitsForThePatternAndKeepsTheLastSource) {
  browser.Pages["http://m.test/a"] = "加载";
  browser.Navigate("http://m.test/a");
  int reads = 0;
  pump.OnEachPass = [&] {
    // The pattern shows on the third pattern read (after two pauses).
    if (pump.Elapsed() >= 600 && reads++ == 0) browser.SetBody("关于 说两句");
  };
  EXPECT_EQ(dm->GetWebSource(browser, "关于", ""), "<body>关于 说两句</body>");
  EXPECT_GE(pump.Elapsed(), 600u);
  EXPECT_LT(pump.Elapsed(), 900u);

  // The pattern never shows up, and the last source read is returned rather than an empty string.
  // This is unlike the unfilled placeholder below.
  browser.SetBody("还在加载");
  EXPECT_EQ(dm->GetWebSource(browser, "不会出现", ""), "<body>还在加载</body>");
}

// The element holds the loading text until 1000 ms. With re-reads every 300 ms, the first read
// that can see the new text is at 1200, and the extra 40 ms allows for pump passes.
TEST_F(GetWebSourceTest, WaitsForALoadingElementFilledAfterASecond) {
  browser.Pages["http://m.test/o"] = "<span id=\"123\">正在加载中....</span>";
  browser.Navigate("http://m.test/o");
  pump.After(1000, [&] { browser.SetBody("<span id=\"123\">张三 13800000000</span>"); });
  EXPECT_EQ(dm->GetWebSource(browser, "", "123"), "<body><span id=\"123\">张三 13800000000</span></body>");
  // The first re-read after the second: re-reads are 300 ms apart.
  EXPECT_GE(pump.Elapsed(), 1000u);
  EXPECT_LE(pump.Elapsed(), 1200u + 40u);
}

// The element with id 456 is empty and never filled. After at least 20 pauses of 300 ms the result
// is empty, and the last body with CRLF is dumped to Log/W_456 in GBK.
TEST_F(GetWebSourceTest, APlaceholderNeverReplacedLeavesADumpAndGivesEmpty) {
  browser.Pages["http://m.test/o"] = "<SPAN id=\"456\"></SPAN>";
  browser.Navigate("http://m.test/o");
  EXPECT_EQ(dm->GetWebSource(browser, "", "456"), "");
  EXPECT_GE(pump.Elapsed(), 20u * 300u);
  EXPECT_EQ(GbkToUtf8(testing::ReadFile(program.LogPath + "W_456")), "<body><SPAN id=\"456\"></SPAN></body>\r\n");
}

// The id is matched literally. "a(1" waits until the element is filled at 700 ms. The ".*" id does
// not match the element "b", so the source comes back with no pump time spent.
TEST_F(GetWebSourceTest, AnIdWithPatternCharactersMatchesOnlyItself) {
  // Unquoted, "a(1" would not compile and ".*" would match any element.
  browser.Pages["http://m.test/o"] = "<span id=\"a(1\">正在加载中....</span>";
  browser.Navigate("http://m.test/o");
  pump.After(700, [&] { browser.SetBody("<span id=\"a(1\">好了</span>"); });
  EXPECT_EQ(dm->GetWebSource(browser, "", "a(1"), "<body><span id=\"a(1\">好了</span></body>");
  browser.SetBody("<span id=\"b\"></span>");
  const uint64_t before = pump.Elapsed();
  EXPECT_EQ(dm->GetWebSource(browser, "", ".*"), "<body><span id=\"b\"></span></body>");
  EXPECT_EQ(pump.Elapsed(), before);
}

// With LoadMs 500 the navigation completes after 500 ms. Stop() at 100 ms makes the wait return
// false, and after a stop a further call navigates nothing, so the log still ends at "b". A load
// limit of 60000 against a 120000 ms load gives up between 60 and 61 s and sends "stop" to the
// browser.
TEST(PageWait, EndsOnLoadOnStopAndOnTheLoadLimit) {
  TVirtualEventPump pump;
  ScopedEventPump installed(pump);
  TFakeBrowser browser;
  browser.Pump = &pump;
  browser.LoadMs = 500;
  TPageWait wait;
  wait.Attach(browser);
  EXPECT_TRUE(wait.NavigateAndWait(browser, "http://m.test/a"));
  EXPECT_GE(pump.Elapsed(), 500u);

  pump.After(100, [&] { wait.Stop(); });
  EXPECT_FALSE(wait.NavigateAndWait(browser, "http://m.test/b"));
  EXPECT_FALSE(wait.NavigateAndWait(browser, "http://m.test/c"));  // a stopped window starts nothing
  EXPECT_EQ(browser.Log.back(), "navigate http://m.test/b");

  TPageWait slow;
  slow.LoadLimitMs = 60000;
  slow.Attach(browser);
  browser.LoadMs = 120000;
  const uint64_t start = pump.Elapsed();
  EXPECT_FALSE(slow.NavigateAndWait(browser, "http://m.test/d"));
  EXPECT_GE(pump.Elapsed() - start, 60000u);
  EXPECT_LT(pump.Elapsed() - start, 61000u);
  EXPECT_EQ(browser.Log.back(), "stop");
}

}  // namespace
}  // namespace quillo::datamtest
