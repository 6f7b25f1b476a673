// The download of paid orders through Qt WebEngine on the test marketplace,
// offscreen, with the real collection engine and rules on a temporary
// program folder: the window has every control its state names, and a run
// over two list pages stores the orders, adds the memo tips, keeps a failed
// order for the retry and stores it by the retry button. WebEngine reaches
// the marketplace through its proxy flag, the simple GET through the same
// proxy. Where WebEngine cannot start at all, the tests are skipped saying so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWebEngineView>
#include <filesystem>
#include <thread>

#include "app/FormBinder.h"
#include "app/forms/MainFormHandlers.h"
#include "app/ports/QtEventPump.h"
#include "app/ports/QtWebBrowser.h"
#include "app/ui/DownDD.h"
#include "app/ui/WebCJ.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/schema/DatabasePassword.h"
#include "dbengine/KelpDB.h"
#include "integration/browser/DownDD.h"
#include "integration/browser/WebCJForm.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/DownloadListPages.h"
#include "support/TempFolder.h"
#include "support/TestMarketplace.h"
#include "webengine/WebEngineTestSupport.h"

namespace quillo {
namespace {

using testing::TDownloadOrder;

// Set by main before any test runs, and shared by all tests. Handlers are keyed by host + path, so
// the pages one test registers stay in place until a later test replaces them.
testing::TestMarketplace* gMarket = nullptr;
// Empty when main's probe loaded a page; otherwise every test's SetUp skips with this text as the
// reason.
std::string gNoWebEngine;

// The fixture already serves this path on the trade host, so ServeList's handler replaces that
// sold-items page.
constexpr const char* kListPath = "/trade/itemlist/list_sold_items.htm";

class DownDDWebEngineTest : public ::testing::Test {
 protected:
  // Order matters here. The settings file is written before the hosts load it, and the data module
  // exists before the engine, handlers and opener that take it.
  void SetUp() override {
    if (!gNoWebEngine.empty()) GTEST_SKIP() << gNoWebEngine;
    WriteDeliveredDatabases(folder_.str());
    program.ExePath = folder_.str() + "/";
    program.LogPath = program.ExePath + "Log/";
    program.IEHtmlVer = "IE9";
    std::filesystem::create_directories(program.LogPath);
    testing::WriteFile(program.ExePath + kSettingsFile, testing::TestMarketplace::HostSettings());
    // Resetting first keeps hosts loaded by an earlier test from carrying over into this load.
    MarketHosts() = TMarketHosts();
    MarketHosts().Load(program.ExePath + kSettingsFile);
    dm = std::make_unique<TDataModule1>(program, main, windows);
    engine = std::make_unique<TCollectionEngine>(*dm);
    handlers = std::make_unique<TMainFormHandlers>(program, main);
    handlers->SetDataModule(dm.get());
    opener = std::make_unique<TWebCJOpener>(*dm, *handlers, program.ExePath);
    opener->Show();
    // The same nick the list pages show, the user label is expected to show, and WEBUSER is
    // expected to store.
    opener->Window()->State().SellerNick = "小店主";
    state.DataModule = dm.get();
    state.WebCJ = &opener->Window()->State();
    window = std::make_unique<TDownDDWindow>(state);
    binder = std::make_unique<TFormBinder>(state, *window);
    window->show();
  }
  // Teardown runs in reverse of set-up: the binder goes before the window it binds, and the
  // windows and opener go before the handlers, engine and data module they use. The 100 ms wait
  // has a predicate that is never true, so it always runs its full time between closing the
  // windows and releasing the data module.
  void TearDown() override {
    binder.reset();
    window.reset();
    opener.reset();
    WaitFor([] { return false; }, 100);
    handlers.reset();
    engine.reset();
    dm.reset();
    // Leaves the hosts empty again, so the next test starts from defaults.
    MarketHosts() = TMarketHosts();
  }

  // The list pages: page 1 with a next-page button leading to page 2. The
  // first answer comes slowly, so the window's own load of the list is still
  // running when the seller starts the download (which loads the list anew).
  void ServeList(std::vector<TDownloadOrder> page1, std::vector<TDownloadOrder> page2) {
    // The counter lives in a shared_ptr so every copy of the handler counts together. Each
    // ServeList call gets a fresh counter, which means only the first request after that call is
    // delayed.
    auto served = std::make_shared<int>(0);
    gMarket->Handle(testing::TestMarketplace::kTradeHost, kListPath,
                    [page1, page2, served](const httplib::Request& req, httplib::Response& res) {
                      // Only pageNum=2 gives page 2, which has no next link, so a run stops after
                      // two pages. Any other query gives page 1, which links to page 2.
                      const bool second = req.get_param_value("pageNum") == "2";
                      // The post-increment makes the first request see 0 and sleep. Route calls
                      // the handler after releasing the marketplace mutex, so this sleep does not
                      // hold up logging of other requests.
                      if ((*served)++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(800));
                      const std::string next = std::string("http://") + testing::TestMarketplace::kTradeHost + kListPath +
                                               "?pageNum=2";
                      res.set_content("<html><head><meta charset=\"utf-8\"><title>已卖出的宝贝</title></head><body>" +
                                          testing::DownloadListPage("小店主", second ? 2 : 1, second ? page2 : page1,
                                                                    second ? "" : next) +
                                          "</body></html>",
                                      "text/html; charset=utf-8");
                    });
  }
  // Consign pages and memo tips by order id; ids in failOnce fail their first request.
  void ServeOrders(std::map<std::string, std::string> tips, std::set<std::string> failOnce) {
    // insert(...).second is true only on the first insert of an id. Each id in failOnce therefore
    // gets one 502, and every later request for it gets the consign page.
    auto failed = std::make_shared<std::set<std::string>>();
    gMarket->Handle(testing::TestMarketplace::kLogisticsHost, "/user/consign.htm",
                    [failOnce, failed](const httplib::Request& req, httplib::Response& res) {
                      const std::string id = req.get_param_value("trade_id");
                      if (failOnce.count(id) && failed->insert(id).second) {
                        res.status = 502;
                        res.set_content("<html><body>Bad Gateway</body></html>", "text/html");
                        return;
                      }
                      // substr(12) keeps the last four digits: "2026121001010001" gives "收件人0001",
                      // the name the stored rows expect.
                      res.set_content(testing::ConsignPage(id, "收件人" + id.substr(12)), "text/html; charset=utf-8");
                    });
    gMarket->Handle(testing::TestMarketplace::kTradeHost, "/trade/json/memoInfo.htm",
                    [tips](const httplib::Request& req, httplib::Response& res) {
                      // An order with no tip gets the reply "暂时没有标记信息"; the test expects an empty
                      // SOrderMemo for those orders.
                      const auto it = tips.find(req.get_param_value("orderid"));
                      res.set_content(testing::MemoReply(it == tips.end() ? "暂时没有标记信息" : it->second),
                                      "application/json; charset=utf-8");
                    });
  }
  // Opens the fhm table directly at the data module's path and reads it in table order. It joins
  // the requested fields with "|", and an empty field leaves an empty slot, as in
  // "id|收件人0002|小店主|||".
  std::vector<std::string> Stored(const std::vector<std::string>& fields) {
    TKelpTable fhm;
    fhm.SetDatabaseName(dm->DatabasePath());
    fhm.SetPassword(FixedDatabasePassword());
    fhm.SetTableName("fhm");
    fhm.Open();
    std::vector<std::string> rows;
    for (fhm.First(); !fhm.Eof(); fhm.Next()) {
      std::string row;
      for (const std::string& f : fields) row += (row.empty() ? "" : "|") + fhm.FieldByName(f).AsString();
      rows.push_back(row);
    }
    fhm.Close();
    return rows;
  }
  // Clicks the button found by object name, so the window's own connected slot runs just as it
  // would for a person.
  void Click(const char* name) { window->findChild<QPushButton*>(name)->click(); }

  testing::TempFolder folder_;
  // Declared before the program state and data module, so the prompt port and HTTP client are
  // installed before those are built and stay installed until after they are destroyed.
  ScriptedPrompts prompts;
  ScopedPromptPort promptPort{prompts};
  // Sends the program's simple GET requests through the marketplace proxy, as WebEngine's requests
  // go.
  ProxiedClient client{gMarket};
  ScopedHttpClient installedClient{client};
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TCollectionEngine> engine;
  std::unique_ptr<TMainFormHandlers> handlers;
  std::unique_ptr<TWebCJOpener> opener;
  TDownDDFormState state;
  std::unique_ptr<TDownDDWindow> window;
  std::unique_ptr<TFormBinder> binder;
};

TEST_F(DownDDWebEngineTest, TheWindowHasEveryControlItsStateNames) {
  // CheckWidgets returns the names of controls the state names but the window lacks; an empty list
  // means none are missing.
  EXPECT_EQ(TFormBinder::CheckWidgets(state, *window), std::vector<std::string>{});
  EXPECT_EQ(windows.DownDDForm, &state);
  EXPECT_EQ(window->windowTitle().toStdString(), "高效下载淘宝订单数据");
  // The browsers wait as small boxes behind the list; the custom search shows DownWeb over it.
  EXPECT_EQ(window->DownWeb().View()->size(), QSize(100, 100));
  // SearShowBtn toggles: the first click enlarges DownWeb, and the second returns it to 100×100.
  Click("SearShowBtn");
  EXPECT_GT(window->DownWeb().View()->width(), 100);
  Click("SearShowBtn");
  EXPECT_EQ(window->DownWeb().View()->size(), QSize(100, 100));
}

TEST_F(DownDDWebEngineTest, TwoListPagesAreDownloadedAndTheFailedOrderByTheRetryButton) {
  const TDownloadOrder a{.Id = "2026121001010001", .FlagOffset = "140"};
  const TDownloadOrder b{.Id = "2026121001010002"};
  const TDownloadOrder cod{.Id = "2026121001010003", .Cod = true};
  const TDownloadOrder c{.Id = "2026121002010004"};
  const TDownloadOrder failing{.Id = "2026121002010005"};
  const TDownloadOrder d{.Id = "2026121002010006", .FlagOffset = "60"};
  // Of the six orders, one fails once, so the run reports 5 downloaded and keeps that one for the
  // retry.
  ServeList({a, b, cod}, {c, failing, d});
  ServeOrders({{a.Id, "请发顺丰"}, {d.Id, "送小礼物"}}, {failing.Id});
  state.FormShow();
  // FormShow starts the window's own list load. This waits for DownWeb to reach the list path
  // while the first, slowed answer may still be pending.
  ASSERT_TRUE(WaitFor([&] { return window->DownWeb().LocationURL().find(kListPath) != std::string::npos; }));
  EXPECT_EQ(state.CurUserLab.Caption(), "小店主");
  // Set before the click, because the completion message is asked for during the click's run.
  prompts.ExpectMessage("订单下载完成,共下载订单数:5");
  Click("AutoBitBtn");
  ASSERT_TRUE(prompts.AllAnswered()) << (prompts.Failures().empty() ? "" : prompts.Failures()[0]);

  std::vector<std::string> rows;
  // SubItems.at(3) is the status column: "已完成" or "下载失败".
  for (const TListItem& item : state.DDListView.Items()) rows.push_back(item.Caption + ":" + item.SubItems.at(3));
  EXPECT_EQ(rows, (std::vector<std::string>{a.Id + ":已完成", b.Id + ":已完成", cod.Id + ":已完成",
                                           c.Id + ":已完成", failing.Id + ":下载失败", d.Id + ":已完成"}));
  EXPECT_EQ(Stored({"SOrderID", "SName", "WEBUSER", "SZT", "BZCOLOR", "SOrderMemo"}),
            (std::vector<std::string>{a.Id + "|收件人0001|小店主||黄|请发顺丰\r\n", b.Id + "|收件人0002|小店主|||",
                                      cod.Id + "|收件人0003|小店主|货到付款||", c.Id + "|收件人0004|小店主|||",
                                      d.Id + "|收件人0006|小店主||蓝|送小礼物\r\n"}));
  EXPECT_EQ(window->Form().RetryLines(), std::vector<std::string>{failing.Id + "@@@@10.00@@190.00@@@@"});
  ASSERT_TRUE(state.ReDownBtn.Visible());

  Click("ReDownBtn");
  EXPECT_FALSE(state.ReDownBtn.Visible());
  // Index 4 is the failing order's row, the fifth in list order.
  EXPECT_EQ(state.DDListView.Items()[4].SubItems.at(3), "已完成");
  // The retried order is stored after the five from the first run, so it is the last row.
  EXPECT_EQ(Stored({"SOrderID", "SName"}).back(), failing.Id + "|收件人0005");
}

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The marketplace lives on main's stack for the whole RUN_ALL_TESTS. It is created before the
  // environment set-up and before QApplication, so WebEngine can start with its proxy flag.
  quillo::testing::TestMarketplace market;
  quillo::gMarket = &market;
  quillo::SetUpWebEngineEnvironment(market);
  QApplication app(argc, argv);
  quillo::TQtEventPump pump;
  quillo::ScopedEventPump installedPump(pump);
  {
    // A single probe page for the whole binary. If it does not load within 30 s, each test skips
    // through gNoWebEngine instead of failing.
    QWebEngineView probe;
    bool loaded = false;
    QObject::connect(&probe, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    probe.setHtml(QStringLiteral("<p>probe</p>"));
    if (!quillo::WaitFor([&] { return loaded; }, 30000))
      quillo::gNoWebEngine = "Qt WebEngine did not load a page within 30 s here; the browser tests cannot run";
  }
  return RUN_ALL_TESTS();
}
