// The download of paid orders on scripted browsers, a routed HTTP client and
// a virtual clock, with the real collection engine and rule tables on a
// temporary program folder: two list pages downloaded, the orders completed
// from the list, the memo service and the seller's options, failures kept
// for the retry, the captcha window, stopping, closing and time-outs.
#include "integration/browser/DownDD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core/DataModuleFixture.h"
#include "core/datamodule/MarketHosts.h"
#include "core/state/WebCJFormState.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/files/IniFiles.h"
#include "support/DownloadListPages.h"

namespace quillo {
namespace {

using testing::TDownloadOrder;

// Replies by address (the query included); an unknown address fails as an
// unreachable host does. Every request is logged.
class RoutedHttp : public IHttpClient {
 public:
  // Maps each full address, query included, to a factory that is called on every request. One
  // route can therefore answer differently on each call, as the failing and captcha consign pages
  // below do by counting their calls.
  std::map<std::string, std::function<std::string()>> Routes;
  // Holds one entry per request, written as "url timeoutMs" before the route lookup, so requests
  // with no route are counted too.
  std::vector<std::string> Log;
  // Every answered request gets status 200 and a UTF-8 HTML content type, and only the body comes
  // from the route. A failing page is therefore modelled by its text, never by its status.
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override {
    Log.push_back(request.Url + " " + std::to_string(options.TransferTimeoutMs));
    const auto it = Routes.find(request.Url);
    if (it == Routes.end()) throw EHttpError(THttpErrorKind::Connect, "no route to " + request.Url);
    THttpReply reply;
    reply.Status = 200;
    reply.Body = it->second();
    reply.ContentType = "text/html; charset=utf-8";
    return reply;
  }
  // Counts the entries that start with the url followed by the space Send writes. The space keeps
  // a longer address that shares the prefix out of the count: "...trade_id=1" does not count
  // "...trade_id=12 10000".
  int Count(const std::string& url) const {
    int n = 0;
    for (const std::string& entry : Log) n += entry.rfind(url + " ", 0) == 0;
    return n;
  }
};

// Each test runs on a fresh data module with the real engine, both fake browsers on one virtual
// pump, and the form already created.
class DownDDTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The run writes page dumps into this folder, so it must exist before any run.
    // DownPage_List1.txt, DOWN_ERR01 and GetSearDDPage1 are checked below.
    program.LogPath = program.ExePath + "Log/";
    program.IEHtmlVer = "IE9";
    std::filesystem::create_directories(program.LogPath);
    // The hosts are one process-wide object, and resetting them here and in TearDown keeps one
    // test's hosts out of the next. They are loaded from the ini written just below, and ListUrl,
    // ConsignUrl and MemoUrl are all built from them.
    MarketHosts() = TMarketHosts();
    TIniFile(Path("QuilloSet.ini")).WriteStrings({{"MARKETHOST", "Trade", "http://trade.market.test"},
                                                 {"MARKETHOST", "MarketDomain", "http://market.test"},
                                                 {"MARKETHOST", "Logistics", "http://wuliu.market.test"}});
    MarketHosts().Load(Path("QuilloSet.ini"));
    // The browsers share the virtual pump, so their 200 ms loads, the waits and the time-outs pass
    // in virtual time and cost no real time.
    for (TFakeBrowser* b : {&downWeb, &downYZWeb}) {
      b->Pump = &pump;
      b->LoadMs = 200;
    }
    engine = std::make_unique<TCollectionEngine>(*dm);
    webCJ.SellerNick = "小店主";
    // downWeb carries the list pages and the next-page click. The tests see downYZWeb visiting
    // consign pages and being shown for a captcha.
    form = std::make_unique<TDownDDForm>(*dm, state, webCJ, downWeb, downYZWeb);
    form->FormCreate();
  }
  void TearDown() override {
    // Tears down in reverse order of creation: first the form, then the engine built on the data
    // module, both before the fixture's own TearDown.
    form.reset();
    engine.reset();
    MarketHosts() = TMarketHosts();
    DataModuleTest::TearDown();
  }

  std::string ListUrl() const { return MarketHosts().Url(TMarketRole::Trade, kSoldItemsListPath); }
  // Appends the page with "&", so the list path is expected to carry a query already. This exact
  // string is also the key page 2 is served under.
  std::string Page2Url() const { return ListUrl() + "&pageNum=2"; }
  // Serves the list pages: page 1 with a next button leading to page 2 (when given).
  void ServeList(const std::vector<TDownloadOrder>& page1, const std::vector<TDownloadOrder>& page2 = {}) {
    // Page 1 gets a next-page link only when there is a page 2. A click on the element with id
    // nextPage then navigates downWeb to it.
    downWeb.Pages[ListUrl()] = testing::DownloadListPage("小店主", 1, page1, page2.empty() ? "" : Page2Url());
    if (!page2.empty()) {
      downWeb.Pages[Page2Url()] = testing::DownloadListPage("小店主", 2, page2, "");
      downWeb.OnClickId["nextPage"] = [this](TFakeBrowser& b) { b.Navigate(Page2Url()); };
    }
  }
  // The default tip is the memo service's "no mark" text. Orders served with it are stored with an
  // empty SOrderMemo, as the expectations for cod and b show.
  void ServeOrder(const std::string& id, const std::string& tip = "暂时没有标记信息", const std::string& name = "张三") {
    const std::string page = testing::ConsignPage(id, name);
    http.Routes[TDownDDForm::ConsignUrl(id)] = [page] { return page; };
    http.Routes[TDownDDForm::MemoUrl(id)] = [tip] { return testing::MemoReply(tip); };
  }
  std::vector<std::string> Stored(const std::vector<std::string>& fields) const {
    // Reads every row of fhm with no filter, each row's fields joined by "|".
    return Rows("fhm", "", fields);
  }
  std::vector<std::string> RowStates() const {
    std::vector<std::string> out;
    // Caption is the order id and SubItems[3] is the state text. at() throws if a row has fewer
    // than four subitems.
    for (const TListItem& item : state.DDListView.Items()) out.push_back(item.Caption + ":" + item.SubItems.at(3));
    return out;
  }

  TVirtualEventPump pump;
  // Installs the pump for the fixture's lifetime, which is why it is declared before every member
  // that waits on it.
  ScopedEventPump installedPump{pump};
  RoutedHttp http;
  // The form's requests reach RoutedHttp only while this member lives.
  ScopedPort<IHttpClient> httpPort{http};
  std::unique_ptr<TCollectionEngine> engine;
  TFakeBrowser downWeb, downYZWeb;
  TWebCJFormState webCJ;
  TDownDDFormState state;
  std::unique_ptr<TDownDDForm> form;
};

// Page 1 holds a, cod and noShip; page 2 holds b, failing and mall. noShip has no ship button and
// is not counted, so 4 of the 6 orders are reported downloaded and failing waits for the retry.
TEST_F(DownDDTest, TwoPagesAreDownloadedAndCompletedFromTheListAndTheMemoService) {
  // Flag offset 140 reads as 黄 in the sold-items table, which is the BZCOLOR stored for a below.
  TDownloadOrder a{.Id = "2026121001010001", .Nick = "tb甲", .FlagOffset = "140"};
  TDownloadOrder cod{.Id = "2026121001010002", .Nick = "tb乙", .Freight = "0.00", .Amount = "99.00", .Cod = true};
  TDownloadOrder noShip{.Id = "2026121001010003", .Ship = false};
  TDownloadOrder b{.Id = "2026121002010004", .DealTime = "2026-12-11 08:00:00", .Nick = "tb丙", .FlagOffset = "33"};
  TDownloadOrder failing{.Id = "2026121002010005", .Nick = "tb丁"};
  TDownloadOrder mall{.Id = "2026121002010006", .Nick = "tb戊", .MallOrder = true};
  ServeList({a, cod, noShip}, {b, failing, mall});
  ServeOrder(a.Id, "请发顺丰");
  ServeOrder(cod.Id);
  ServeOrder(b.Id);
  ServeOrder(mall.Id, "送小礼物");
  // The consign page of one order fails once, then answers.
  int asked = 0;
  http.Routes[TDownDDForm::ConsignUrl(failing.Id)] = [&] {
    return ++asked == 1 ? std::string("<html><body>页面不存在</body></html>") : testing::ConsignPage(failing.Id, "李四");
  };
  http.Routes[TDownDDForm::MemoUrl(failing.Id)] = [] { return testing::MemoReply("重试单"); };

  // Showing fills the user label from the seller nick, leaves the cash-on-delivery box off and the
  // refund box on.
  state.FormShow();
  EXPECT_EQ(state.CurUserLab.Caption(), "小店主");
  EXPECT_FALSE(state.HDFKBox.Checked());
  EXPECT_TRUE(state.TKBox.Checked());
  // The message is expected before the click because it comes out inside the run.
  prompts.ExpectMessage("订单下载完成,共下载订单数:4");
  state.Click("AutoBitBtn");
  EXPECT_EQ(RowStates(), (std::vector<std::string>{a.Id + ":已完成", cod.Id + ":已完成", b.Id + ":已完成",
                                                   failing.Id + ":下载失败", mall.Id + ":已完成"}));
  EXPECT_EQ(state.DDListView.Items()[0].SubItems[0], "2026-12-10 09:30:00");
  EXPECT_EQ(state.DDListView.Items()[0].SubItems[1], "tb甲");
  EXPECT_EQ(state.DDListView.Items()[0].SubItems[2], "买家已付款");
  EXPECT_EQ(state.AutoBitBtn.Caption(), "下载订单");
  EXPECT_EQ(state.ZTLab.Caption(), "准备就绪...");
  // The retry line is the id followed by "@@"-separated fields, with the empty fields kept in
  // place. Here only 10.00 and 190.00 are filled.
  EXPECT_EQ(form->RetryLines(), (std::vector<std::string>{failing.Id + "@@@@10.00@@190.00@@@@"}));
  EXPECT_TRUE(state.ReDownBtn.Visible());
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "DownPage_List1.txt"));
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "DownPage_List2.txt"));
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "DOWN_ERR01"));
  // The first order and the one after the failure visit their consign page in DownYZWeb first.
  EXPECT_EQ(downYZWeb.Log, (std::vector<std::string>{"navigate " + TDownDDForm::ConsignUrl(a.Id),
                                                     "navigate " + TDownDDForm::ConsignUrl(mall.Id)}));

  const std::vector<std::string> fields{"SOrderID", "SName", "SDW", "WEBUSER", "SZT", "BZCOLOR", "SOrderMemo",
                                        "SYF"};
  // a's memo gets "\r\n" appended. cod's state is 货到付款 and its 0.00 freight is stored as 0; the
  // other orders keep freight 10.
  EXPECT_EQ(Stored(fields),
            (std::vector<std::string>{a.Id + "|张三|tb甲|小店主||黄|请发顺丰\r\n|10",
                                      cod.Id + "|张三|tb乙|小店主|货到付款|||0", b.Id + "|张三|tb丙|小店主||||10",
                                      mall.Id + "|张三|tb戊|小店主|||送小礼物\r\n|10"}));

  // The retry stores the failed order with the values of its line and hides itself.
  state.Click("ReDownBtn");
  // The retry clears its lines and hides its button. The failed row is updated in place at index
  // 3, not appended after mall.
  EXPECT_FALSE(state.ReDownBtn.Visible());
  EXPECT_TRUE(form->RetryLines().empty());
  EXPECT_EQ(RowStates().back(), mall.Id + ":已完成");
  EXPECT_EQ(RowStates()[3], failing.Id + ":已完成");
  EXPECT_EQ(Stored({"SOrderID", "SName", "SDW", "WEBUSER", "SOrderMemo"}).back(),
            failing.Id + "|李四|tb丁|小店主|重试单\r\n");
  EXPECT_EQ(http.Count(TDownDDForm::ConsignUrl(failing.Id)), 2);
  // The retry's consign request is the next-to-last one in the log and carries a 10000 ms transfer
  // time-out.
  EXPECT_EQ(http.Log[http.Log.size() - 2], TDownDDForm::ConsignUrl(failing.Id) + " 10000");
}


// Runs two passes over the same five orders. With both boxes on, cod and the two refund matches
// are left out. With both off, all five are stored and only cod and whole carry a state.
TEST_F(DownDDTest, LeftOutOrdersAreNotDownloadedAndKeptOnesCarryTheirState) {
  // Cash on delivery, and a refund of the order's second item (its id counted down twice).
  TDownloadOrder cod{.Id = "2026121001010001", .Cod = true};
  // Counting the 05 of other's refund id down twice gives 03, so this order is the one that refund
  // id matches.
  TDownloadOrder refund{.Id = "2026121001030002"};
  TDownloadOrder other{.Id = "2026121001010003", .RefundId = "2026121001050002"};
  TDownloadOrder badRefund{.Id = "2026121001010004", .RefundId = "20261210xy"};
  // A refund id equal to the order's own id matches that order directly.
  TDownloadOrder whole{.Id = "2026121001010005", .RefundId = "2026121001010005"};
  for (const TDownloadOrder& o : {cod, refund, other, badRefund, whole}) ServeOrder(o.Id);
  struct Case {
    bool hdfk, tk;
    std::vector<std::string> downloaded;  // SOrderID|SZT
  };
  const Case cases[] = {
      {true, true, {other.Id + "|", badRefund.Id + "|"}},
      {false, false, {cod.Id + "|货到付款", refund.Id + "|", other.Id + "|", badRefund.Id + "|", whole.Id + "|退款中"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hdfk) + std::to_string(c.tk));
    // Empties fhm between passes so that Stored shows only this pass's rows.
    for (auto t = Table("fhm"); !t->Eof();) t->Delete();
    ServeList({cod, refund, other, badRefund, whole});
    state.FormShow();
    // The boxes are set after FormShow, so the pass's values are the ones the run reads.
    state.HDFKBox.SetChecked(c.hdfk);
    state.TKBox.SetChecked(c.tk);
    // Empties the log so the searches below see only this pass.
    state.CJLogMemo.SetText("");
    prompts.ExpectMessage("订单下载完成,共下载订单数:" + std::to_string(c.downloaded.size()));
    state.Click("AutoBitBtn");
    EXPECT_EQ(Stored({"SOrderID", "SZT"}), c.downloaded);
    if (c.tk) {
      // The unreadable refund id is logged and matches nothing; the run went on.
      const std::string log = state.CJLogMemo.Text();
      EXPECT_NE(log.find("退款订单号无法识别:20261210xy"), std::string::npos) << log;
      EXPECT_NE(log.find("index1:-1\r\nindex2:0"), std::string::npos) << log;
    }
  }
}

// The first consign reply is a captcha page. The second browser is shown over the list, hidden
// again no sooner than 10 s of virtual time later, and then the page is asked for once more.
TEST_F(DownDDTest, ACaptchaReplyShowsTheCaptchaBrowserForTenSecondsThenAsksAgain) {
  TDownloadOrder a{.Id = "2026121001010001"};
  ServeList({a});
  ServeOrder(a.Id);
  int asked = 0;
  http.Routes[TDownDDForm::ConsignUrl(a.Id)] = [&] {
    return ++asked == 1 ? std::string("<html><body>安全验证 请输入验证码</body></html>")
                        : testing::ConsignPage(a.Id, "张三");
  };
  std::vector<std::pair<bool, uint64_t>> shown;  // DownYZWeb over the list, at virtual time
  // Records each move of the browsers: whether DownYZWeb is shown, and the virtual time.
  state.OnBrowsersMoved = [&] { shown.emplace_back(state.DownYZWebShown, pump.Elapsed()); };
  state.FormShow();
  prompts.ExpectMessage("订单下载完成,共下载订单数:1");
  state.Click("AutoBitBtn");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].first);
  EXPECT_FALSE(shown[1].first);
  EXPECT_GE(shown[1].second - shown[0].second, 10000u);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Stored({"SOrderID"}), std::vector<std::string>{a.Id});
}

TEST_F(DownDDTest, StopEndsTheRunKeepingTheSavedOrders) {
  TDownloadOrder a{.Id = "2026121001010001"}, b{.Id = "2026121001010002"}, c{.Id = "2026121001010003"};
  ServeList({a, b, c});
  for (const TDownloadOrder& o : {a, b, c}) ServeOrder(o.Id);
  // The seller presses the button again while the second order downloads.
  const auto second = http.Routes[TDownDDForm::ConsignUrl(b.Id)];
  http.Routes[TDownDDForm::ConsignUrl(b.Id)] = [&, second] {
    EXPECT_EQ(state.AutoBitBtn.Caption(), "终止下载");
    state.Click("AutoBitBtn");
    return second();
  };
  state.FormShow();
  // Two orders count: the order in progress when the button is pressed is still finished and
  // stored, and c is never requested.
  prompts.ExpectMessage("订单下载被终止,共下载订单数:2");
  state.Click("AutoBitBtn");
  EXPECT_EQ(Stored({"SOrderID"}), (std::vector<std::string>{a.Id, b.Id}));
  EXPECT_EQ(http.Count(TDownDDForm::ConsignUrl(c.Id)), 0);
  EXPECT_EQ(state.AutoBitBtn.Caption(), "下载订单");
}

// The list takes 5 s to load and the button is pressed again at 1 s. Nothing is listed and no
// message is shown.
TEST_F(DownDDTest, AStopWhileTheListLoadsEndsSilently) {
  ServeList({TDownloadOrder{.Id = "2026121001010001"}});
  downWeb.LoadMs = 5000;
  pump.After(1000, [&] { state.Click("AutoBitBtn"); });
  state.FormShow();
  state.Click("AutoBitBtn");  // no message: the prompts stay unused
  EXPECT_EQ(state.DDListView.Count(), 0);
  EXPECT_EQ(state.AutoBitBtn.Caption(), "下载订单");
}

TEST_F(DownDDTest, PagesThatDoNotComeEndTheRunAtThePageLoadLimit) {
  TDownloadOrder a{.Id = "2026121001010001"};
  ServeOrder(a.Id);
  // A 20 s limit against a 100 s load makes the limit, not the load, end the first part.
  form->PageWait.LoadLimitMs = 20000;
  {
    SCOPED_TRACE("the list never loads");
    ServeList({a});
    downWeb.LoadMs = 100000;
    state.FormShow();
    // The message ends in "0" here, where no page was read, and in "1" below, where page 1 was.
    prompts.ExpectMessage(std::string(kLoadTimeoutMessage) + "0");
    state.Click("AutoBitBtn");
    // The run ends within twice the limit of virtual time, rather than after the 100 s load.
    EXPECT_LE(pump.Elapsed(), 40000u);
  }
  {
    SCOPED_TRACE("the next-page button leaves the page as it is");
    downWeb.LoadMs = 200;
    ServeList({a}, {TDownloadOrder{.Id = "2026121002010002"}});
    // With no click handler, the next-page button leaves page 1 showing. The wait for page 2 then
    // runs into the limit, while a, read from page 1, is already stored.
    downWeb.OnClickId.clear();
    state.FormShow();
    prompts.ExpectMessage(std::string(kLoadTimeoutMessage) + "1");
    state.Click("AutoBitBtn");
    EXPECT_EQ(Stored({"SOrderID"}), std::vector<std::string>{a.Id});
  }
}

// A close asked for during the run is refused and only recorded. The modal result stays mrNone
// until the run ends and then becomes mrCancel, and b is never stored.
TEST_F(DownDDTest, ClosingDuringARunStopsItAndClosesOnceItHasEnded) {
  TDownloadOrder a{.Id = "2026121001010001"}, b{.Id = "2026121001010002"};
  ServeList({a, b});
  ServeOrder(a.Id);
  ServeOrder(b.Id);
  bool closeAllowed = true;
  const auto first = http.Routes[TDownDDForm::ConsignUrl(a.Id)];
  http.Routes[TDownDDForm::ConsignUrl(a.Id)] = [&, first] {
    closeAllowed = form->FormCloseQuery();
    EXPECT_EQ(state.ModalResult(), mrNone);
    return first();
  };
  state.FormShow();
  prompts.ExpectMessage("订单下载被终止,共下载订单数:1");
  state.Click("AutoBitBtn");
  EXPECT_FALSE(closeAllowed);
  EXPECT_EQ(state.ModalResult(), mrCancel);
  EXPECT_EQ(Stored({"SOrderID"}), std::vector<std::string>{a.Id});
  EXPECT_TRUE(form->FormCloseQuery());
}

// The first consign reply is empty, so a goes to the retry. The retry still stores it after the
// list has been cleared, with flag 100 read as 红 and the seller's nick.
TEST_F(DownDDTest, ARetryLineWhoseRowIsGoneStillStoresItsOrder) {
  TDownloadOrder a{.Id = "2026121001010001", .FlagOffset = "100"};
  ServeList({a});
  ServeOrder(a.Id, "");
  const auto good = http.Routes[TDownDDForm::ConsignUrl(a.Id)];
  int asked = 0;
  http.Routes[TDownDDForm::ConsignUrl(a.Id)] = [&, good] { return ++asked == 1 ? std::string() : good(); };
  state.FormShow();
  prompts.ExpectMessage("订单下载完成,共下载订单数:0");
  state.Click("AutoBitBtn");
  ASSERT_EQ(form->RetryLines().size(), 1u);
  state.DDListView.Clear();
  state.Click("ReDownBtn");
  EXPECT_TRUE(form->RetryLines().empty());
  EXPECT_FALSE(state.ReDownBtn.Visible());
  EXPECT_EQ(Stored({"SOrderID", "BZCOLOR", "WEBUSER"}), std::vector<std::string>{a.Id + "|红|小店主"});
}

TEST_F(DownDDTest, IdsEnterAddressesPercentEncoded) {
  // "&", "=" and the space become %26, %3D and %20, so an id cannot add query parameters.
  EXPECT_EQ(TDownDDForm::ConsignUrl("123&x=1 2"), "http://wuliu.market.test/user/consign.htm?trade_id=123%26x%3D1%202");
  EXPECT_EQ(TDownDDForm::MemoUrl("9#"),
            "http://trade.market.test/trade/json/memoInfo.htm?user_type=seller&_input_charset=utf-8&orderid=9%23");
}

// Off the list address, HaveNextPage answers false, sets the page to 0 and dumps the page as
// GetSearDDPage1. On list page 3 without a next link, it answers false with the page set to 3.
TEST_F(DownDDTest, AnAddressOffTheListHasNoNextPageAndIsDumped) {
  downWeb.Navigate("http://trade.market.test/trade/other.htm");
  int page = 7;
  EXPECT_FALSE(form->HaveNextPage(page));
  EXPECT_EQ(page, 0);
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "GetSearDDPage1"));
  downWeb.Pages[ListUrl()] = testing::DownloadListPage("小店主", 3, {}, "");
  downWeb.Navigate(ListUrl());
  EXPECT_FALSE(form->HaveNextPage(page));  // the next-page button is disabled
  EXPECT_EQ(page, 3);
  // Markup with no next-page button gives -1.
  EXPECT_EQ(form->ExecNextPage("<p>没有按钮</p>"), -1);
}

// Every data-url attribute, in either quote style, is replaced by the modifyAddress fields joined
// by full-width commas. The empty phone keeps its empty slot, and the angle brackets of "宁波<b>"
// are dropped.
TEST(DownDDStaticTest, CTaobaoPutsTheReceiverInPlaceOfEveryDataUrl) {
  const std::string consign =
      R"(var c = {"address": {"name": "张三", "mobilephone": "138", "phone": "0571", "addr": "杭州", "post": "310012"},)"
      R"( "modifyAddress": {"name": "李四", "mobilephone": "139", "phone": "", "addr": "宁波<b>", "post": "315000"}};)";
  EXPECT_EQ(TDownDDForm::CTaobao(R"(<a data-url="x.htm">改</a><b data-url='y'>)", consign),
            "<a >李四，139，，宁波b，315000>改</a><b >李四，139，，宁波b，315000>");
}

}  // namespace
}  // namespace quillo
