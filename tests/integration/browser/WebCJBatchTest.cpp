// "批量采集" on scripted browsers and a virtual clock, with the delivered
// rules and the real engine: the sold-items run (cash on delivery, refunds,
// flags, the service name, captcha, busy page, stop, time-out) and the
// distributor run (pages, the page turn, its ends).
#include "integration/browser/WebCJBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/datamodule/MarketHosts.h"
#include "integration/browser/DistributorPages.h"
#include "integration/browser/SoldItemsPages.h"
#include "integration/browser/WebCJForm.h"
#include "integration/collection/MarketplaceFixture.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/testing/ScriptedHttp.h"
#include "support/TestMarketplace.h"

namespace quillo {
namespace {

using testing::TestMarketplace;

// The sold-items list that Run opens when a test has chosen no page; the batch run starts from
// here and leaves the seller on kWaitSendUrl, as the first test checks.
const std::string kListUrl = "http://trade.market.test/trade/itemlist/list_sold_items.htm";
// The paid-orders tab that the run loads for its list, so ListPage registers the list pages under
// this address rather than under kListUrl.
const std::string kWaitSendUrl =
    "http://trade.market.test/trade/itemlist/list_sold_items.htm?action=itemlist/SoldQueryAction"
    "&event_submit_do_query=1&auctionStatus=PAID&tabCode=waitSend";
// Each order's detail page is this address with the order id appended; DetailPages serves them
// from the temp browser under exactly that key.
const std::string kDetailUrl = "http://trade.market.test/trade/detail/trade_item_detail.htm?bizOrderId=";
const std::string kSupplierUrl = "http://gongxiao.market.test/supplier/order/order_list.htm";

// The fixture's order detail page, made the page of another order: its id
// and receiver name replaced, the seller memo given.
std::string DetailPage(const std::string& id, const std::string& name, const std::string& memo = "送小礼品") {
  // The first line of the fixture file is dropped before the page is served.
  std::string page = collecttest::ReadFixtureFile(collecttest::MarketplaceFolder() / "taobao-detail.html");
  page.erase(0, page.find('\n') + 1);
  auto replaceAll = [&page](const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again and the loop ends.
    for (std::size_t at = 0; (at = page.find(from, at)) != std::string::npos; at += to.size()) page.replace(at, from.size(), to);
  };
  replaceAll("2041378659012345", id);
  // The full-width comma is kept in the pattern so that only the receiver's name is matched, not
  // other occurrences of the same characters.
  replaceAll("张三，", name + "，");
  // The angle brackets limit the match to the memo element's text.
  replaceAll(">送小礼品<", ">" + memo + "<");
  return page;
}

std::string PurchaseDetail(const std::string& id) {
  std::string page = collecttest::ReadFixtureFile(collecttest::MarketplaceFolder() / "distributor-order-dl.html");
  page.erase(0, page.find('\n') + 1);
  // The replaced length 10 is the length of the fixture id; the test ids are also ten digits, so
  // stepping by id.size() moves past each replacement.
  for (std::size_t at = 0; (at = page.find("5566778800", at)) != std::string::npos; at += id.size())
    page.replace(at, 10, id);
  // The reply is declared UTF-8, as the item-page replies in the titles test are.
  return "<meta charset=\"utf-8\">" + page;
}

// Runs the batch collection through a real TWebCJForm over three fake browsers: b1 shows the list,
// and temp loads the detail pages out of sight.
class WebCJBatchTest : public collecttest::MarketplaceTest {
 protected:
  void SetUp() override {
    MarketplaceTest::SetUp();
    // The order table starts empty; the looping tests empty it again before each pass so their
    // counts start at zero.
    EmptyOrders();
    // Runs write dumps such as OrderList and NeedYZ into this folder, so it must exist before the
    // form runs.
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    // The host settings are loaded so the market.test addresses resolve to their roles; TearDown
    // resets the global hosts so later tests don't inherit them.
    std::ofstream(Path("hosts.ini")) << TestMarketplace::HostSettings();
    MarketHosts().Load(Path("hosts.ini"));
    // Every browser shares the virtual pump, so each page load takes 200 virtual ms and no real
    // time.
    for (TFakeBrowser* b : {&b1, &b2, &temp}) {
      b->Pump = &pump;
      b->LoadMs = 200;
    }
    form = std::make_unique<TWebCJForm>(*dm, state, b1, b2, temp);
    // Both boxes start unchecked; with CB2 on, cash-on-delivery orders are left out, as the first
    // test shows.
    state.CB2.SetChecked(false);
    state.CB3.SetChecked(false);
  }
  void TearDown() override {
    // The form holds references to the data module, state and browsers, so it is destroyed before
    // they are and before the hosts are reset.
    form.reset();
    MarketHosts() = TMarketHosts();
    MarketplaceTest::TearDown();
  }

  // The sold-items list on page n of the active browser; the next-page
  // button turns to nextPage when there is one.
  void ListPage(const std::string& url, const std::vector<testing::TListOrder>& orders, int page, bool hasNext) {
    b1.Pages[url] = testing::SoldItemsPage(orders, false, page, hasNext);
  }
  void DetailPages(const std::vector<testing::TListOrder>& orders) {
    // Each receiver name gets the id from index 12 onward, e.g. id 2041378659012345 gives 收件人2345,
    // so every order has its own receiver.
    for (const auto& o : orders) temp.Pages[kDetailUrl + o.Id] = DetailPage(o.Id, "收件人" + o.Id.substr(12));
  }
  // Answers the question with OK; the run ends with the message `done`
  // (none: it ends silently).
  void Run(const std::string& done = {}) {
    // The seller starts on the sold-items list unless the test chose a page.
    if (b1.LocationURL().empty()) b1.Navigate(kListUrl);
    // The question must come first and be answered OK; the final message is expected only after
    // it, matching the order the run shows them.
    prompts.ExpectMessage(kBatchQuestion, IDOK);
    if (!done.empty()) prompts.ExpectMessage(done);
    // The whole run completes inside this click, since the tests check the saved rows right after
    // Run returns.
    state.Click("CJTBItem");
  }
  std::vector<std::string> Orders(const std::vector<std::string>& fields) {
    // Rows come back in saved order with the chosen fields joined by '|', e.g.
    // "id|user|color|state".
    return Rows("fhm", {}, fields, "");
  }

  // Declared before the browsers, so the pump is destroyed after them.
  TVirtualEventPump pump;
  ScopedEventPump installedPump{pump};
  TFakeBrowser b1, b2, temp;
  TWebCJFormState state;
  // Held by pointer so TearDown can destroy the form before the rest of the fixture.
  std::unique_ptr<TWebCJForm> form;
};

TEST_F(WebCJBatchTest, ThreeOrdersWithCashOnDeliveryCollectedOrLeftOut) {
  const auto orders = testing::ThreeOrders();
  // The same three orders run once with CB2 on and once off; EmptyOrders between the passes keeps
  // the counts apart.
  for (const bool leaveOutCash : {true, false}) {
    SCOPED_TRACE(leaveOutCash ? "CB2 on" : "CB2 off");
    EmptyOrders();
    ListPage(kWaitSendUrl, orders, 1, false);
    DetailPages(orders);
    state.CB2.SetChecked(leaveOutCash);
    Run(leaveOutCash ? "批量数据采集完毕,共采集2条数据" : "批量数据采集完毕,共采集3条数据");
    std::vector<std::string> expected{"2041378659012345|小店主|黄|买家已付款", "2041378659012456|小店主|蓝|退款中"};
    // The cash-on-delivery order is second in the list, so when it is collected it lands between
    // the other two rows.
    if (!leaveOutCash) expected.insert(expected.begin() + 1, "2041378659012399|小店主||货到付款");
    EXPECT_EQ(Orders({"SOrderID", "WEBUSER", "BZCOLOR", "SZT"}), expected);
    // The prompts must all be used up in each pass, and the first failure is printed if not.
    EXPECT_TRUE(prompts.AllAnswered()) << (prompts.Failures().empty() ? "" : prompts.Failures()[0]);
  }
  // The list was loaded as the paid orders waiting to ship, its dump left.
  EXPECT_EQ(b1.LocationURL(), kWaitSendUrl);
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "OrderList"));
  EXPECT_FALSE(dm->BatchRunning());
}

TEST_F(WebCJBatchTest, RefundsStateAndTheServiceNameFromTheMemo) {
  // Only the third order is used; it is in refund, so the state column reads 退款中.
  const std::vector<testing::TListOrder> orders{testing::ThreeOrders()[2]};
  ListPage(kWaitSendUrl, orders, 1, false);
  temp.Pages[kDetailUrl + orders[0].Id] = DetailPage(orders[0].Id, "王五", "[客服小李]送小礼品");
  // With IECCB12 on, the service name is cut out of the memo between the two markers.
  main.IECCB12.SetChecked(true);
  // The opening marker has spaces around it while the memo has none, so the expected match depends
  // on the marker being trimmed.
  main.KFAEdit.SetText(" [ ");
  main.KFBEdit.SetText("]");
  Run("批量数据采集完毕,共采集1条数据");
  // The name between the markers (trimmed); the bracketed part leaves the memo.
  EXPECT_EQ(Orders({"SZT", "KFNAME", "SOrderMemo"}), (std::vector<std::string>{"退款中|客服小李|送小礼品"}));
}

TEST_F(WebCJBatchTest, TwoPagesFollowTheNextButtonUnlessTheBoxIsOff) {
  const std::vector<testing::TListOrder> first{testing::ThreeOrders()[0]};
  std::vector<testing::TListOrder> second{testing::ThreeOrders()[2]};
  // The second list page differs from the first only by its query suffix.
  const std::string page2 = kWaitSendUrl + "&page=2";
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "CB1 on" : "CB1 off");
    EmptyOrders();
    ListPage(kWaitSendUrl, first, 1, true);
    ListPage(page2, second, 2, false);
    DetailPages(first);
    DetailPages(second);
    // Running the next-page script moves b1 to page 2, as the list's own button would.
    b1.OnScript["pagination-next"] = [&](TFakeBrowser& b) { b.Navigate(page2); };
    state.CB1.SetChecked(follow);
    Run(follow ? "批量数据采集完毕,共采集2条数据" : "批量数据采集完毕,共采集1条数据");
    EXPECT_EQ(Orders({"SOrderID"}).size(), follow ? 2u : 1u);
  }
}

TEST_F(WebCJBatchTest, CaptchaShowsTheHiddenBrowserUntilSolved) {
  const std::vector<testing::TListOrder> orders{testing::ThreeOrders()[0]};
  ListPage(kWaitSendUrl, orders, 1, false);
  const std::string detail = kDetailUrl + orders[0].Id;
  // A captcha page stands in for the first detail page until the timed callback below replaces it.
  temp.Pages[detail] = "<form>请输入验证码 <img src=\"c.png\"> 看不清换一张 <button id=\"go\">确定</button></form>";
  std::vector<int> fronts;
  // Records which browser is brought to the front and in what order: 0 for the hidden one, 1 for
  // the list's.
  state.OnBringToFront = [&](int browser) { fronts.push_back(browser); };
  // The seller types the code 5 s later; the page then shows the order.
  pump.After(5000, [&] {
    temp.Pages[detail] = DetailPage(orders[0].Id, "赵六");
    temp.Navigate(detail);
  });
  Run("批量数据采集完毕,共采集1条数据");
  EXPECT_EQ(Orders({"SOrderID"}), (std::vector<std::string>{"2041378659012345"}));
  ASSERT_GE(fronts.size(), 2u);
  EXPECT_EQ(fronts.front(), 0);  // the hidden browser over the window
  EXPECT_EQ(fronts.back(), 1);   // and the list's browser in front again
  const auto& events = progress.Events();
  // While waiting, the run shows a progress box with the captcha title and note, flagged as an
  // alert and with a stop button.
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const RecordingProgress::Event& e) {
    return e.kind == RecordingProgress::Kind::Show && e.title == kCaptchaTitle && e.alert && e.stopButton &&
           e.prompt == kCaptchaNote;
  }));
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "NeedYZ"));
}

TEST_F(WebCJBatchTest, BusyPageEndsTheRunAndKeepsWhatWasSaved) {
  const auto orders = testing::ThreeOrders();
  ListPage(kWaitSendUrl, orders, 1, false);
  DetailPages(orders);
  // The second detail page shows the busy text, so only the first order is saved before the run
  // ends with the busy message.
  temp.Pages[kDetailUrl + orders[1].Id] = "<p>客官别急，马上就好</p>";
  Run(kBusyPageMessage);
  EXPECT_EQ(Orders({"SOrderID"}), (std::vector<std::string>{"2041378659012345"}));
}

TEST_F(WebCJBatchTest, StopEndsSilentlyAndKeepsWhatWasSaved) {
  const auto orders = testing::ThreeOrders();
  ListPage(kWaitSendUrl, orders, 1, false);
  DetailPages(orders);
  progress.StopAt(33);  // pressed once the first order is done
  Run();                // no final message
  EXPECT_EQ(Orders({"SOrderID"}), (std::vector<std::string>{"2041378659012345"}));
  EXPECT_FALSE(dm->BatchRunning());
}

TEST_F(WebCJBatchTest, APageThatNeverLoadsEndsTheRunWithItsMessage) {
  const auto orders = testing::ThreeOrders();
  ListPage(kWaitSendUrl, orders, 1, false);
  DetailPages(orders);
  // The page wait gives up after 3000 virtual ms.
  form->PageWait.LoadLimitMs = 3000;
  // On reaching the first detail page, the page's load time becomes 100000 ms, so it never
  // finishes within the limit.
  temp.OnArrive[kDetailUrl + orders[0].Id] = [](TFakeBrowser& b) { b.LoadMs = 100000; };
  Run(kPageTimeoutMessage);
  EXPECT_TRUE(Orders({"SOrderID"}).empty());
  // Under 10000 virtual ms shows the run ended at the limit instead of waiting out the 100000 ms
  // load.
  EXPECT_LT(pump.Elapsed(), 10000u);
}

TEST_F(WebCJBatchTest, ClosingTheWindowMidRunStopsItSilently) {
  const auto orders = testing::ThreeOrders();
  ListPage(kWaitSendUrl, orders, 1, false);
  DetailPages(orders);
  // The window closes as the second detail page arrives, so the first order is already saved and
  // no final message follows.
  temp.OnArrive[kDetailUrl + orders[1].Id] = [this](TFakeBrowser&) { form->FormClose(); };
  Run();
  EXPECT_EQ(Orders({"SOrderID"}), (std::vector<std::string>{"2041378659012345"}));
}

TEST_F(WebCJBatchTest, OtherPagesAreRefusedAndCancelChangesNothing) {
  b1.Navigate("http://seller.market.test/auction/merchandise/auction_list.htm");
  // Cancel must end the click with no further message.
  prompts.ExpectMessage(kBatchQuestion, IDCANCEL);
  state.Click("CJTBItem");
  // With OK on a page that is not a list, the run refuses with its message and collects nothing.
  prompts.ExpectMessage(kBatchQuestion, IDOK).ExpectMessage(kNotBatchPageMessage);
  state.Click("CJTBItem");
}

TEST_F(WebCJBatchTest, SearchWarningWhenFollowingTheSellersOwnSearch) {
  // CJBox index 1 with CB1 checked brings the warning; the second click expects no prompt at all.
  state.CJBox.SetItemIndex(1);
  state.CB1.SetChecked(true);
  prompts.ExpectMessage(kSearchWarning);
  state.Click("CB1");
  state.CJBox.SetItemIndex(0);
  state.Click("CB1");  // no warning on the paid-orders list
}

class WebCJDistributorTest : public WebCJBatchTest {
 protected:
  void SetUp() override {
    WebCJBatchTest::SetUp();
    // The scripted HTTP client and its port are optional members, so TearDown can check the
    // replies and remove the port before the base fixture tears down.
    http_.emplace();
    httpPort_.emplace(*http_);
    state.CJFXBox.SetItemIndex(2);  // the page as it is
    // Page following is on unless a case turns it off.
    state.CB1FX.SetChecked(true);
  }
  void TearDown() override {
    EXPECT_TRUE(http_->AllAnswered()) << (http_->Failures().empty() ? "" : http_->Failures()[0]);
    httpPort_.reset();
    WebCJBatchTest::TearDown();
  }
  void ExpectDetails(const std::vector<testing::TPurchaseOrder>& orders) {
    // Queues one detail reply per order, in the order the run requests them.
    for (const auto& o : orders) http_->ExpectReply(PurchaseDetail(o.Id));
  }

  std::optional<ScriptedHttp> http_;
  std::optional<ScopedPort<IHttpClient>> httpPort_;
  const std::vector<testing::TPurchaseOrder> page1{{"5566778801", "F1", "2"}, {"5566778802", "F2", "1"}};
  const std::vector<testing::TPurchaseOrder> page2{{"5566778803", "F3", "4"}};
};

TEST_F(WebCJDistributorTest, TwoPagesThroughThePageScript) {
  // Page 1 has a next link naming page 2; page 2 has none, so the run stops after it.
  b1.Pages[kSupplierUrl] = testing::DistributorListPage(page1, false, 1, 2);
  b1.Pages[kSupplierUrl + "?p=2"] = testing::DistributorListPage(page2, true, 2, 0);
  // The next link runs this page script, which moves b1 to the second page.
  b1.OnScript["gotoPages.call(this,2)"] = [&](TFakeBrowser& b) { b.Navigate(kSupplierUrl + "?p=2"); };
  b1.Navigate(kSupplierUrl);
  ExpectDetails(page1);
  ExpectDetails(page2);
  Run("批量数据采集完毕,共采集3条数据");
  EXPECT_EQ(Orders({"SOrderID", "WEBUSER", "BZCOLOR"}),
            (std::vector<std::string>{"5566778801|供货商甲|黄", "5566778802|供货商甲|红", "5566778803|供货商甲|蓝"}));
  // Detail requests ask for each order by its orderId; the first goes to the first order on page
  // 1.
  EXPECT_EQ(http_->History()[0].request.Url,
            "http://gongxiao.market.test/supplier/order/order_detail.htm?orderId=5566778801");
}

TEST_F(WebCJDistributorTest, OnePageEndsWithoutNextLinkOrWithPagingOff) {
  // Both cases stop after one page: one has no next link, the other has paging turned off.
  struct {
    int next;
    bool follow;
  } cases[] = {{0, true}, {2, false}};
  for (const auto& c : cases) {
    EmptyOrders();
    b1.Pages[kSupplierUrl] = testing::DistributorListPage(page1, false, 1, c.next);
    b1.Navigate(kSupplierUrl);
    state.CB1FX.SetChecked(c.follow);
    ExpectDetails(page1);
    Run("批量数据采集完毕,共采集2条数据");
    EXPECT_EQ(Orders({"SOrderID"}).size(), 2u);
  }
}

TEST_F(WebCJDistributorTest, NeitherPageNumberCollectsNothing) {
  // The list names neither a current nor a next page; no detail replies are queued, so any detail
  // request would leave TearDown's check failing.
  b1.Pages[kSupplierUrl] = testing::DistributorListPage(page1, false, 0, 0);
  b1.Navigate(kSupplierUrl);
  Run("批量数据采集完毕,共采集0条数据");
  EXPECT_TRUE(Orders({"SOrderID"}).empty());
}

TEST_F(WebCJDistributorTest, APageTurnThatStaysOnThePageEndsTheRun) {
  // The next link names page 2, but the page stays page 1.
  b1.Pages[kSupplierUrl] = testing::DistributorListPage(page1, false, 1, 2);
  // The page turn reloads the same page 1, so the run must end instead of collecting page 1 again;
  // its details are queued only once.
  b1.OnScript["gotoPages.call(this,2)"] = [&](TFakeBrowser& b) { b.Navigate(kSupplierUrl); };
  b1.Navigate(kSupplierUrl);
  ExpectDetails(page1);
  Run("批量数据采集完毕,共采集2条数据");
}

}  // namespace
}  // namespace quillo
