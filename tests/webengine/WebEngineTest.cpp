// The collection browser through Qt WebEngine on the test marketplace,
// offscreen: the login buttons, the automatic logins, new windows, the
// seller check of the download button, and MarketGet with the browsers'
// cookies. One application object for all; WebEngine reaches the
// marketplace through its proxy flag, set before the application starts.
// Where WebEngine cannot start at all, every test is skipped saying so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>

#include "app/FormBinder.h"
#include "app/forms/MainFormHandlers.h"
#include "app/ports/QtEventPump.h"
#include "app/ports/QtWebBrowser.h"
#include "app/ui/WebCJ.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/schema/DatabasePassword.h"
#include "core/schema/TableSchemas.h"
#include "core/state/MarketSites.h"
#include "core/text/TextScrambling.h"
#include "integration/browser/DistributorPages.h"
#include "integration/browser/MarketGet.h"
#include "integration/browser/SoldItemsPages.h"
#include "integration/browser/WebCJBatch.h"
#include "integration/collection/CollectionEngine.h"
#include "core/datamodule/ICollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "integration/browser/WebCJForm.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/ProgressPort.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/TestMarketplace.h"
#include "webengine/WebEngineTestSupport.h"
// Batch shipping on the marketplace's consign pages.
#include "app/ui/SelFH.h"
#include "integration/browser/SelFHForm.h"
#include "platform/files/AtomicFileWrite.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/text/TextCodec.h"
#include "support/ConsignPages.h"
#include "support/SMSGatewayFixture.h"

namespace quillo {
namespace {

// Points at the marketplace that lives on main's stack for the whole run; it stays null until main
// sets it, so nothing may dereference it before RUN_ALL_TESTS.
testing::TestMarketplace* gMarket = nullptr;
// Set only by the start-up probe in main, and each SetUp skips its test while it is non-empty.
std::string gNoWebEngine;  // why WebEngine cannot run here, empty when it can


// Gives each test a fresh program folder with the delivered databases and the marketplace's host
// settings, then a data module, the main form's handlers and an opener of the collection window
// built on them.
class WebEngineTest : public ::testing::Test {
 protected:
  // The skip comes first so nothing is built where WebEngine cannot run. The databases and
  // settings file must exist before the data module is made. The shared MarketHosts object is
  // replaced with a default one before loading, so hosts from an earlier test's file cannot carry
  // over.
  void SetUp() override {
    if (!gNoWebEngine.empty()) GTEST_SKIP() << gNoWebEngine;
    WriteDeliveredDatabases(folder_.str());
    program.ExePath = folder_.str() + "/";
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    testing::WriteFile(program.ExePath + kSettingsFile, testing::TestMarketplace::HostSettings());
    MarketHosts() = TMarketHosts();
    MarketHosts().Load(program.ExePath + kSettingsFile);
    // The data module takes program, main and windows by reference, so these members must outlive
    // it; TearDown releases it before they are destroyed.
    dm = std::make_unique<TDataModule1>(program, main, windows);
    handlers = std::make_unique<TMainFormHandlers>(program, main);
    // The handlers get the data module before the opener is built, because the opener is given
    // both.
    handlers->SetDataModule(dm.get());
    opener = std::make_unique<TWebCJOpener>(*dm, *handlers, program.ExePath);
    opener->Show();  // installs the browsers' cookies
    // Read only after Show has installed the cookie port; the fixture does not own the pointer.
    cookies = InstalledPort<IBrowserCookies>();
    // Every test starts logged out.
    QuilloWebProfile(program.ExePath).cookieStore()->deleteAllCookies();
    // The predicate is never true, so this pumps events for a full 200 ms and its result is
    // ignored, giving the cookie deletion and the new window time to settle.
    WaitFor([] { return false; }, 200);
  }
  // Teardown runs in reverse order: the window goes first, and 100 ms of event pumping lets its
  // deferred deletion run before the handlers and data module it was built on are released. The
  // hooks are cleared so that a lambda capturing a finished test's locals, such as ShowDownDDForm,
  // is not called later.
  void TearDown() override {
    opener.reset();
    WaitFor([] { return false; }, 100);
    handlers.reset();
    dm.reset();
    WebCJHooks() = {};
  }

  // Dereferences the opener's window without a check, so a caller must have shown it and not
  // closed it; the closing test shows the window can become null.
  TWebCJWindow& Window() { return *opener->Window(); }
  // Waits for the browser's page to be loaded and to hold text.
  bool PageHolds(TWebBrowser& browser, const std::string& text) {
    // Polls the page's outer HTML until it contains text or WaitFor's default 20000 ms run out. A
    // browser error, for example while the page is still loading, counts as not yet rather than as
    // a failure.
    return WaitFor([&] {
      try {
        return browser.BodyOuterHTML().find(text) != std::string::npos;
      } catch (const EBrowserError&) {
        return false;
      }
    });
  }

  // Members are destroyed in reverse order, so the folder outlives everything built on its files,
  // and promptPort is removed before the prompts it installed.
  testing::TempFolder folder_;
  ScriptedPrompts prompts;
  // Installs the scripted prompts for the test's whole lifetime, so each message box a test
  // triggers must be expected beforehand.
  ScopedPromptPort promptPort{prompts};
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TMainFormHandlers> handlers;
  std::unique_ptr<TWebCJOpener> opener;
  IBrowserCookies* cookies = nullptr;
};

// CheckWidgets returns the names it could not match, so an empty vector means every control named
// by the state exists in the window. The login click is also expected to register the window's
// state in windows.
TEST_F(WebEngineTest, TheWindowHasEveryControlItsStateNames) {
  handlers->LoginBtnClick();
  EXPECT_EQ(TFormBinder::CheckWidgets(Window().State(), Window()), std::vector<std::string>{});
  EXPECT_EQ(windows.WebCJForm, &Window().State());
}

// ---- batch shipping ----

// The marketplace's hosts through its proxy, anything else (the SMS gateway) directly.
class MarketProxiedClient : public IHttpClient {
 public:
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override {
    THttpOptions routed = options;
    if (request.Url.find(".market.test") != std::string::npos) routed.Proxy = gMarket->ProxyUrl();
    return client_.Send(request, routed);
  }

 private:
  CurlHttpClient client_;
};

TEST_F(WebEngineTest, BatchShippingShipsTwoOrdersOnTheConsignPagesAndSendsTheirSMS) {
  // Static, so the consign pages and their handlers are registered with the process-wide
  // marketplace only once. The comma expression runs Serve on the first pass only and yields true.
  static testing::ConsignPages consign;
  static const bool served = (consign.Serve(*gMarket), true);
  (void)served;
  // Both orders must be open on the consign pages before shipping, or the test's expected count of
  // two shipped orders cannot hold.
  consign.Set("7001", testing::ConsignPages::State::Open);
  consign.Set("7002", testing::ConsignPages::State::Open);
  testing::SMSGatewayFixture gateway("pw-sms");
  // One queued reply per SMS. Two shipped orders mean two messages, which Requests().size() checks
  // against 2 below.
  gateway.Reply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");  // 发送短信成功
  gateway.Reply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");
  // The gateway's host and the FHCHECK setting are written into the same settings file SetUp
  // created.
  TIniFile(program.ExePath + kSettingsFile).WriteStrings({{"SMS", "HOST", gateway.Host()}, {"SELFH", "FHCHECK", "1"}});
  MarketProxiedClient client;
  // Installs the routing client for this test's scope only.
  ScopedHttpClient installedClient(client);
  main.SMSAutoCB.SetChecked(true);
  main.SMSUserEdit.SetText("卖家1");
  main.SMSPWDEdit.SetText("pw-sms");
  main.FHMBMemo.SetText("您的订单已由[快递公司]发出");

  // A table of its own appends the two orders before the form opens the same table, and is closed
  // first.
  TKelpTable fhm;
  fhm.SetDatabaseName(dm->DatabasePath());
  fhm.SetPassword(FixedDatabasePassword());
  fhm.SetTableName("fhm");
  fhm.Open();
  // Each order pairs a courier name with its tracking number. The expectations below map 顺丰 to the
  // code SF and 联昊通 to LTS.
  const std::pair<const char*, const char*> orders[] = {{"顺丰", "SF0001"}, {"联昊通", "LT0002"}};
  for (int i = 0; i < 2; ++i) {
    fhm.Append();
    // 7001 + i gives "7001" and "7002", the ids set open on the consign pages above.
    fhm.FieldByName("SOrderID").SetAsString(std::to_string(7001 + i));
    fhm.FieldByName("SName").SetAsString("收件人" + std::to_string(i));
    fhm.FieldByName("SDW").SetAsString("买家" + std::to_string(i));
    fhm.FieldByName("SKDD").SetAsString(orders[i].first);
    fhm.FieldByName("SKDDH").SetAsString(orders[i].second);
    fhm.FieldByName("SMobile").SetAsString("1380000000" + std::to_string(i));
    fhm.FieldByName("DASOURCE").SetAsString("淘宝");
    fhm.FieldByName("WEBUSER").SetAsString(gMarket->Nick);
    fhm.FieldByName("YDY").SetAsBoolean(true);
    fhm.Post();
  }
  fhm.Close();

  TWebCJFormState collection;
  collection.SellerNick = gMarket->Nick;
  // The form state outlives the braces, while the view is destroyed at their end, so the log and
  // table are read after the window has gone.
  TSelFHFormState form(*dm, collection);
  {
    TSelFHForm view(form);
    EXPECT_EQ(TFormBinder::CheckWidgets(form, view), std::vector<std::string>{});
    TFormBinder binder(form, view);
    form.FormCreate();
    form.FormShow();
    view.show();
    // Exactly the two rows appended above are expected in the form's query.
    EXPECT_EQ(form.SELFHMQ.RecordCount(), 2);
    form.RB2.SetChecked(true);
    form.WaitBox.SetChecked(false);
    form.SetALLSel(true);
    // Answered with 1 before the click that asks it, or the click would meet an unexpected prompt.
    prompts.ExpectMessage("将已选择的订单按:自已联系的物流方式进行自动发货,是否继续?", 1);
    form.Click("PLFHBtn");
    // The file dialog port is installed only for the export; its Save dialog is answered with
    // log.txt in the program folder.
    ScriptedFileDialogs files;
    ScopedPort<FileDialogPort> filePort(files);
    files.Expect(TFileDialogKind::Save, program.ExePath + "log.txt");
    form.Click("OutBtn");
    form.FormClose();
  }
  // Read from the state after the view was destroyed, so it holds what the run wrote.
  const std::vector<std::string> log = form.LogMemo.Lines().ToVector();
  ASSERT_FALSE(log.empty());
  // The summary line must be the last one, counting 2 needed, 2 shipped and 0 failed.
  EXPECT_EQ(log.back(), "淘宝自动发货完成  本次共需发货订单数：2；  成功发货订单数：2；  失败订单数：0");
  const auto shipped = consign.Shipped();
  ASSERT_EQ(shipped.size(), 2u);
  EXPECT_EQ(shipped.at("7001").company, "SF");
  EXPECT_EQ(shipped.at("7001").number, "SF0001");
  EXPECT_EQ(shipped.at("7002").company, "LTS");
  EXPECT_EQ(shipped.at("7002").number, "LT0002");
  EXPECT_EQ(gateway.Requests().size(), 2u);
  // The orders read back through a table of their own.
  TKelpTable after;
  after.SetDatabaseName(dm->DatabasePath());
  after.SetPassword(FixedDatabasePassword());
  after.SetTableName("fhm");
  after.Open();
  int marked = 0;
  // A row counts only when both YFH and YSMS are true; the bool adds as 0 or 1, so two fully
  // handled orders give 2.
  for (after.First(); !after.Eof(); after.Next())
    marked += after.FieldByName("YFH").AsBoolean() && after.FieldByName("YSMS").AsBoolean();
  EXPECT_EQ(marked, 2);
  after.Close();
  std::string saved;
  // The file is read as raw bytes and converted from GBK before searching, and the line must end
  // in "\r\n".
  ASSERT_TRUE(ReadWholeFile(program.ExePath + "log.txt", saved));
  EXPECT_NE(GbkToUtf8(saved).find("发货成功--订单编号:7002  买家昵称:买家1  发送短信成功\r\n"), std::string::npos);
  EXPECT_TRUE(prompts.AllAnswered());
}

// With the first site chosen, the login opens the sold-items list. Without a login the marketplace
// page holds 请登录, and asking for the download with no seller known must show kNoSellerMessage.
TEST_F(WebEngineTest, ManualLoginShowsTheSoldItemsListAndDownloadNeedsASeller) {
  main.WebBox.SetItemIndex(0);
  handlers->LoginBtnClick();
  ASSERT_TRUE(PageHolds(Window().WebB1(), "请登录"));
  EXPECT_EQ(Window().WebB1().LocationURL(), "http://trade.market.test/trade/itemlist/list_sold_items.htm");
  prompts.ExpectMessage(kNoSellerMessage);
  Window().State().Click("DownDDItem");
  EXPECT_TRUE(prompts.AllAnswered());
}

TEST_F(WebEngineTest, AutoLoginFillsBothSecondPasswordFieldsAndLogsIn) {
  handlers->CollectionBrowser.AutoLogin(1, gMarket->User, gMarket->Password);
  // LastForm returns the fields of the last form posted to that host and path, so the automatic
  // login is checked by what the marketplace actually received.
  const auto form = gMarket->LastForm(testing::TestMarketplace::kLoginHost, "/member/login.jhtml");
  EXPECT_EQ(form.at("TPL_username"), gMarket->User);
  EXPECT_EQ(form.at("TPL_password"), gMarket->Password);
  TQtWebBrowser& b1 = Window().WebB1();
  // RunPageScript returns the result JSON-encoded, hence the quotes; "pw-1|pw-1" shows both input
  // fields on the page hold the same value.
  EXPECT_EQ(b1.RunPageScript("return Array.prototype.map.call(document.querySelectorAll('input'),function(e){return e.value;}).join('|');"),
            "\"pw-1|pw-1\"");

  // Logged in: the list shows the seller, the download window opens.
  int downloads = 0;
  // Replaces showing the download window with a counter and a check of the seller nick; TearDown
  // clears the hook.
  WebCJHooks().ShowDownDDForm = [&](TWebCJForm& form) {
    ++downloads;
    EXPECT_EQ(form.State.SellerNick, gMarket->Nick);
  };
  b1.Navigate("http://trade.market.test/trade/itemlist/list_sold_items.htm");
  ASSERT_TRUE(PageHolds(b1, "已卖出的宝贝"));
  Window().State().Click("DownDDItem");
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(program.IEHtmlVer, "IE9");

  // MarketGet carries the browsers' login cookie.
  ProxiedClient client{gMarket};
  ScopedHttpClient installedClient(client);
  // The login cookie reaches the installed cookie port asynchronously, so it is awaited before
  // MarketGet can be expected to carry it.
  ASSERT_TRUE(WaitFor([&] { return !cookies->CookiesFor("http://trade.market.test/").empty(); }));
  EXPECT_NE(MarketGet("http://trade.market.test/trade/itemlist/list_sold_items.htm", 5000).find(gMarket->Nick),
            std::string::npos);
}

TEST_F(WebEngineTest, AStoredAccountLogsInByTheAutomaticLoginButton) {
  // The stored account is written straight into logintable, the same table GetUserList reads to
  // fill the automatic-login box.
  TKelpTable accounts;
  accounts.SetDatabaseName(dm->DatabasePath());
  accounts.SetPassword(FixedDatabasePassword());
  accounts.SetTableName("logintable");
  accounts.Open();
  accounts.Append();
  accounts.FieldByName("USERNAME").SetAsString(gMarket->User);
  // Stored encrypted with kAccountPasswordKey. The plain password arriving in the posted form
  // shows that the login decrypted it.
  accounts.FieldByName("PWD").SetAsString(EncryptText(gMarket->Password, kAccountPasswordKey));
  accounts.FieldByName("LOGINWEB").SetAsString(kLoginSiteMarket);
  accounts.Post();
  accounts.Close();
  std::vector<std::string> items;
  dm->GetUserList(items, 0);
  main.AutoWebBox.SetItems(items);
  main.AutoWebBox.SetItemIndex(0);
  main.Click("AutoBitBtn");
  const auto form = gMarket->LastForm(testing::TestMarketplace::kLoginHost, "/member/login.jhtml");
  EXPECT_EQ(form.at("TPL_username"), gMarket->User);
  EXPECT_EQ(form.at("TPL_password"), gMarket->Password);
  Window().WebB1().Navigate("http://trade.market.test/trade/itemlist/list_sold_items.htm");
  EXPECT_TRUE(PageHolds(Window().WebB1(), gMarket->Nick));
}

// A link with a target opens in the second browser and makes it the active one. The toolbar's back
// action is then expected to act on that browser, returning from the unknown page to the order.
TEST_F(WebEngineTest, ALinkWithATargetOpensInTheSecondBrowserAndTheToolbarActsThere) {
  handlers->CollectionBrowser.AutoLogin(1, gMarket->User, gMarket->Password);
  TQtWebBrowser& b1 = Window().WebB1();
  b1.Navigate("http://trade.market.test/trade/itemlist/list_sold_items.htm");
  ASSERT_TRUE(PageHolds(b1, "订单详情"));
  // Registered before the click so that the detail request finds a page to serve.
  gMarket->Page(testing::TestMarketplace::kTradeHost, "/trade/detail/trade_item_detail.htm", "<p>订单 1001</p>");
  b1.ClickById("detail1");
  ASSERT_TRUE(PageHolds(Window().WebB2(), "订单 1001"));
  EXPECT_EQ(Window().State().ActiveBrowser, 2);
  Window().WebB2().Navigate("http://trade.market.test/next");
  ASSERT_TRUE(PageHolds(Window().WebB2(), "没有这个页面"));
  Window().State().Click("PreTBItem");
  EXPECT_TRUE(PageHolds(Window().WebB2(), "订单 1001"));
}

// Runs the same test with the distributor's login page offering 0, 1 or 2 password fields.
class DistributorLoginTest : public WebEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(DistributorLoginTest, TypesThePasswordIntoEachPasswordField) {
  gMarket->DistributorPasswordFields = GetParam();
  handlers->CollectionBrowser.AutoLogin(2, "分销商", "pw-2");
  const auto form = gMarket->LastForm(testing::TestMarketplace::kDistributorLoginHost, "/member/login.jhtml");
  // count gives 1 or 0, so with no password field the form must carry no pw0 at all.
  EXPECT_EQ(form.count("pw0"), GetParam() >= 1 ? 1u : 0u);
  if (GetParam() >= 1) {
    EXPECT_EQ(form.at("pw0"), "pw-2");
  }
  if (GetParam() >= 2) {
    EXPECT_EQ(form.at("pw1"), "pw-2");
  }
  EXPECT_EQ(form.at("TPL_username"), "分销商");
}

INSTANTIATE_TEST_SUITE_P(Fields, DistributorLoginTest, ::testing::Values(0, 1, 2));

TEST_F(WebEngineTest, ClosingDuringTheLoginTypesNothingMore) {
  // The login page answers only after 1500 ms, so the 300 ms timer closes the window while the
  // automatic login is still waiting for it.
  gMarket->Handle(testing::TestMarketplace::kLoginHost, "/member/login.jhtml",
                  [](const httplib::Request&, httplib::Response& res) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    res.set_content("<input id=\"TPL_username\"><input id=\"TPL_password\">", "text/html");
                  });
  opener->Show();
  // Only requests made after this point are checked below.
  const std::size_t before = gMarket->Requests().size();
  bool hiddenWhileRunning = false;
  QTimer::singleShot(300, [&] {
    Window().close();
    // hiddenWhileRunning can only become true if the timer fires while AutoLogin is still running,
    // which the expectation after the call requires.
    hiddenWhileRunning = opener->Window() && opener->Window()->isHidden();
  });
  handlers->CollectionBrowser.AutoLogin(1, gMarket->User, gMarket->Password);
  EXPECT_TRUE(hiddenWhileRunning);
  EXPECT_EQ(windows.WebCJForm, nullptr);
  // Runs pending deleteLater calls now, so the closed window is destroyed and the opener must
  // report no window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(opener->Window(), nullptr);
  const std::vector<std::string> requests = gMarket->Requests();
  // No request after the close may be a POST, meaning nothing was submitted to the login page.
  for (std::size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].find("POST"), std::string::npos) << requests[i];
}

// Records the clipboard's text at each collection.
class RecordingEngine : public ICollectionEngine {
 public:
  // Records the clipboard text each time a collection starts and reports success; the other
  // methods do nothing.
  bool GetHtml(bool, const std::string&, bool, const std::string&) override {
    collected.push_back(Clipboard().AsText());
    return true;
  }
  std::string GetMBH(const std::string&) override { return {}; }
  void GetALLSPName() override {}
  void GetHtmlToDB(TDataSet&, const std::string&) override {}
  void HoldRuleTables() override {}
  void ReleaseRuleTables() override {}
  std::vector<std::string> collected;
};

// On trade.example.com rather than a .market.test host. The page still comes from the marketplace,
// because WebEngine sends every page through its proxy.
const char* kDetailUrl = "http://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=2041378659012345";

// The detail page fixture as the marketplace would serve it (its capture
// line dropped).
void ServeDetailPage() {
  std::string page = testing::ReadFile(std::string(QUILLO_FIXTURES) + "/marketplace/taobao-detail.html");
  // Drops everything up to and including the first newline. With no newline, npos + 1 wraps to 0
  // and nothing is erased.
  page.erase(0, page.find('\n') + 1);
  gMarket->Page("trade.example.com", "/trade/detail/trade_item_detail.htm",
                "<html><head><meta charset=\"utf-8\"></head><body>" + page + "</body></html>");
}

// With IESCB2 checked, the window is expected to show its capture menu.
TEST_F(WebEngineTest, TheContextMenuCaptureReachesTheCollectionExactly) {
  RecordingEngine engine;
  dm->SetCollectionEngine(&engine);
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort(clipboard);
  ServeDetailPage();
  main.IESCB2.SetChecked(true);
  TWebCJWindow& window = opener->Show();
  EXPECT_TRUE(window.CaptureMenuShown());
  window.WebB1().Navigate(kDetailUrl);
  ASSERT_TRUE(PageHolds(window.WebB1(), "说两句"));
  window.CaptureToMainWindow(window.WebB1());
  ASSERT_EQ(engine.collected.size(), 1u);
  // The clipboard must hold the two markers around the page URL, followed by the body's inner HTML
  // exactly as the browser reports it.
  EXPECT_EQ(engine.collected[0], "KVSOFTIE9S" + std::string(kDetailUrl) + "KVSOFTIE9E" + window.WebB1().BodyInnerHTML());
  // Detached before the engine, a local, is destroyed at the end of the test.
  dm->SetCollectionEngine(nullptr);
}

TEST_F(WebEngineTest, TheCaptureOfADetailPageStoresItsOrder) {
  // A real collection engine this time, so the capture must end as a stored order in fhm.
  TCollectionEngine engine(*dm);
  dm->SetCollectionEngine(&engine);
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort(clipboard);
  ServeDetailPage();
  // The goods text options the fixtures' expectations assume.
  main.IECCB11.SetChecked(true);
  main.IECCB4.SetChecked(true);
  TWebCJWindow& window = opener->Show();
  window.WebB1().Navigate(kDetailUrl);
  ASSERT_TRUE(PageHolds(window.WebB1(), "说两句"));
  // With no text, any one message is accepted.
  prompts.ExpectMessage();  // whatever the collection says at its end
  window.CaptureToMainWindow(window.WebB1());
  TKelpTable fhm;
  fhm.SetDatabaseName(dm->DatabasePath());
  fhm.SetPassword(FixedDatabasePassword());
  fhm.SetTableName("fhm");
  fhm.Open();
  fhm.First();
  ASSERT_FALSE(fhm.Eof());
  EXPECT_EQ(fhm.FieldByName("SName").AsString(), "张三");
  EXPECT_EQ(fhm.FieldByName("SMobile").AsString(), "13800138000");
  EXPECT_EQ(fhm.FieldByName("SOrderID").AsString(), "2041378659012345");
  fhm.Close();
  dm->SetCollectionEngine(nullptr);
}


// ---- the batch runs of the toolbar on the test marketplace ----

std::string Utf8Page(const std::string& body) {
  return "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

// The detail page fixture made the page of another order.
std::string DetailBody(const std::string& id, const std::string& name, const std::string& memo) {
  std::string page = testing::ReadFile(std::string(QUILLO_FIXTURES) + "/marketplace/taobao-detail.html");
  page.erase(0, page.find('\n') + 1);
  // Each search resumes after the inserted text, so a replacement containing the searched text
  // cannot loop forever.
  auto replaceAll = [&page](const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = page.find(from, at)) != std::string::npos; at += to.size()) page.replace(at, from.size(), to);
  };
  replaceAll("2041378659012345", id);
  // The name is matched with its following comma, so only that occurrence changes; for example
  // "张三，" becomes "收件人0145，".
  replaceAll("张三，", name + "，");
  replaceAll(">送小礼品<", ">" + memo + "<");
  return page;
}

std::string PurchaseBody(const std::string& id) {
  std::string page = testing::ReadFile(std::string(QUILLO_FIXTURES) + "/marketplace/distributor-order-dl.html");
  page.erase(0, page.find('\n') + 1);
  // Replaces each 10-character "5566778800" with the id and resumes after the inserted text.
  for (std::size_t at = 0; (at = page.find("5566778800", at)) != std::string::npos; at += id.size()) page.replace(at, 10, id);
  return page;
}

int PageParam(const httplib::Request& req) {
  // Pages default to 1. A non-numeric page value would make std::stoi throw.
  return req.has_param("page") ? std::stoi(req.get_param_value("page")) : 1;
}

class BatchRunTest : public WebEngineTest {
 protected:
  // GTEST_SKIP in the base SetUp returns only from that function, so IsSkipped stops this one
  // before it touches dm.
  void SetUp() override {
    WebEngineTest::SetUp();
    if (IsSkipped()) return;
    engine = std::make_unique<TCollectionEngine>(*dm);
    dm->SetCollectionEngine(engine.get());
    main.IECCB11.SetChecked(true);
    main.IECCB4.SetChecked(true);
  }
  void TearDown() override {
    // dm is null when the base SetUp skipped, hence the check.
    if (dm) dm->SetCollectionEngine(nullptr);
    engine.reset();
    WebEngineTest::TearDown();
  }
  // The rows of a table, fields joined by "|", in the table's order.
  std::vector<std::string> TableRows(const std::string& table, const std::vector<std::string>& fields) {
    TKelpTable t;
    t.SetDatabaseName(dm->DatabasePath());
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName(table);
    t.Open();
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      std::string row;
      for (const std::string& f : fields) row += (row.empty() ? "" : "|") + t.FieldByName(f).AsString();
      rows.push_back(row);
    }
    t.Close();
    return rows;
  }
  // A failed ASSERT inside this void helper returns from it alone, and the calling test goes on.
  void Open(const std::string& url, const std::string& text) {
    TWebCJWindow& window = opener->Show();
    window.WebB1().Navigate(url);
    ASSERT_TRUE(PageHolds(window.WebB1(), text));
  }

  std::unique_ptr<TCollectionEngine> engine;
  // Declared before installedClient, so the client exists when it is installed and is destroyed
  // after being removed.
  ProxiedClient client{gMarket};
  ScopedHttpClient installedClient{client};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
};

// Two pages of three orders each, one of them cash on delivery per page.
std::vector<testing::TListOrder> ListOrders(int page) {
  std::vector<testing::TListOrder> orders = testing::ThreeOrders();
  orders.resize(3);
  if (page == 2) {
    for (testing::TListOrder& o : orders) {
      o.Id[11] = '2';
      if (!o.RefundId.empty()) o.RefundId = o.Id;
    }
  }
  return orders;
}

// The list page's next button is rewritten to load page 2. The detail page builds the recipient
// from the id: for "2041378659012345", substr(10, 2) is "01" and substr(14) is "45", giving
// "收件人0145".
void ServeSoldItems() {
  gMarket->Handle(testing::TestMarketplace::kTradeHost, "/trade/itemlist/list_sold_items.htm",
                  [](const httplib::Request& req, httplib::Response& res) {
                    const int page = PageParam(req);
                    std::string html = testing::SoldItemsPage(ListOrders(page), false, page, page == 1);
                    const std::string next = "<button class=\"pagination-next\">";
                    if (const auto at = html.find(next); at != std::string::npos)
                      html.replace(at, next.size(),
                                   "<button class=\"pagination-next\" onclick=\"location.href='/trade/itemlist/"
                                   "list_sold_items.htm?page=2'\">");
                    res.set_content(Utf8Page(html), "text/html; charset=utf-8");
                  });
  gMarket->Handle(testing::TestMarketplace::kTradeHost, "/trade/detail/trade_item_detail.htm",
                  [](const httplib::Request& req, httplib::Response& res) {
                    const std::string id = req.get_param_value("bizOrderId");
                    res.set_content(Utf8Page(DetailBody(id, "收件人" + id.substr(10, 2) + id.substr(14), "[客服小王]送小礼品")),
                                    "text/html; charset=utf-8");
                  });
}

// The memo "[客服小王]送小礼品" with "[" and "]" set as its marks is expected to give KFNAME 客服小王 and
// SOrderMemo 送小礼品. The loop runs once with CB2 checked, expecting four orders, and once unchecked,
// expecting six, including the two 货到付款 ones.
TEST_F(BatchRunTest, SoldItemsTwoPagesWithAndWithoutCashOnDelivery) {
  ServeSoldItems();
  main.IECCB12.SetChecked(true);
  main.KFAEdit.SetText("[");
  main.KFBEdit.SetText("]");
  const std::vector<std::string> fields{"SOrderID", "WEBUSER", "BZCOLOR", "SZT", "KFNAME", "SOrderMemo", "SName"};
  for (const bool leaveOutCash : {true, false}) {
    SCOPED_TRACE(leaveOutCash ? "CB2 on" : "CB2 off");
    // Both tables are emptied on each pass, so the second pass counts only its own rows.
    for (const char* table : {"fhm", "fhd"}) {
      TKelpTable t;
      t.SetDatabaseName(dm->DatabasePath());
      t.SetPassword(FixedDatabasePassword());
      t.SetTableName(table);
      t.Open();
      t.EmptyTable();
      t.Close();
    }
    Open("http://trade.market.test/trade/itemlist/list_sold_items.htm", "已卖出的宝贝");
    TWebCJFormState& state = Window().State();
    state.CB2.SetChecked(leaveOutCash);
    state.CB3.SetChecked(false);
    state.CJBox.SetItemIndex(0);
    // The question is answered with IDOK, then the closing message must report 4 or 6 collected
    // orders.
    prompts.ExpectMessage(kBatchQuestion, IDOK)
        .ExpectMessage(leaveOutCash ? "批量数据采集完毕,共采集4条数据" : "批量数据采集完毕,共采集6条数据");
    state.Click("CJTBItem");
    // Prints the first recorded prompt failure, if any, to show which message went wrong.
    EXPECT_TRUE(prompts.AllAnswered()) << (prompts.Failures().empty() ? "" : prompts.Failures()[0]);
    std::vector<std::string> expected = {
        "2041378659012345|小店主|黄|买家已付款|客服小王|送小礼品|收件人0145",
        "2041378659012456|小店主|蓝|退款中|客服小王|送小礼品|收件人0156",
        "2041378659022345|小店主|黄|买家已付款|客服小王|送小礼品|收件人0245",
        "2041378659022456|小店主|蓝|退款中|客服小王|送小礼品|收件人0256",
    };
    if (!leaveOutCash) {
      expected.push_back("2041378659012399|小店主||货到付款|客服小王|送小礼品|收件人0199");
      expected.push_back("2041378659022399|小店主||货到付款|客服小王|送小礼品|收件人0299");
    }
    std::vector<std::string> rows = TableRows("fhm", fields);
    // Both sides are sorted, so only the stored set is compared, not its order.
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    // Each fixture order has three goods lines, so fhd must hold three rows per stored order.
    EXPECT_EQ(TableRows("fhd", {"BH"}).size(), expected.size() * 3u);  // three goods lines each
  }
  EXPECT_FALSE(dm->BatchRunning());
}

// Page 1 lists two purchase orders and page 2 one, reached through the page's gotoPages script, so
// three orders must be collected.
TEST_F(BatchRunTest, DistributorTwoPages) {
  gMarket->Handle(testing::TestMarketplace::kDistributorHost, "/supplier/order/order_list.htm",
                  [](const httplib::Request& req, httplib::Response& res) {
                    const int page = PageParam(req);
                    std::vector<testing::TPurchaseOrder> orders;
                    if (page == 1) {
                      orders.push_back({"5566778801", "F1", "2"});
                      orders.push_back({"5566778802", "F2", "1"});
                    } else {
                      orders.push_back({"5566778803", "F3", "4"});
                    }
                    res.set_content(Utf8Page("<script>function gotoPages(n){location.href='/supplier/order/"
                                             "order_list.htm?page='+n;}</script>" +
                                             testing::DistributorListPage(orders, false, page, page == 1 ? 2 : 0)),
                                    "text/html; charset=utf-8");
                  });
  gMarket->Handle(testing::TestMarketplace::kDistributorHost, "/supplier/order/order_detail.htm",
                  [](const httplib::Request& req, httplib::Response& res) {
                    res.set_content(Utf8Page(PurchaseBody(req.get_param_value("orderId"))), "text/html; charset=utf-8");
                  });
  Open("http://gongxiao.market.test/supplier/order/order_list.htm", "阿里");
  // Selects the third entry of CJFXBox before the batch run.
  Window().State().CJFXBox.SetItemIndex(2);
  prompts.ExpectMessage(kBatchQuestion, IDOK).ExpectMessage("批量数据采集完毕,共采集3条数据");
  Window().State().Click("CJTBItem");
  std::vector<std::string> rows = TableRows("fhm", {"SOrderID", "WEBUSER", "BZCOLOR", "SName"});
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"5566778801|供货商甲|黄|令狐冲", "5566778802|供货商甲|红|令狐冲",
                                            "5566778803|供货商甲|蓝|令狐冲"}));
}

// Four listed titles across two pages: 旧标题 appears twice and id 22 has no 商家编码, while the item
// page of 21 has no 货号 line. The expected sptable keeps one 旧标题 row carrying HH-22 and C11,
// removes the spaces from 新 款 T恤, and leaves 帆布鞋 with an empty SPJC. Four titles are still
// reported.
TEST_F(BatchRunTest, TitlesTwoPagesWithTheirItemNumbers) {
  gMarket->Handle(testing::TestMarketplace::kSellerHost, "/auction/merchandise/auction_list.htm",
                  [](const httplib::Request& req, httplib::Response& res) {
                    const int page = PageParam(req);
                    std::string html = "<script>var current_page = " + std::to_string(page) +
                                       ";\nvar max_page = 2;\nfunction gotoPage(n){location.href='/auction/merchandise/"
                                       "auction_list.htm?page='+n;}</script><table>";
                    std::vector<std::pair<std::string, std::string>> items;
                    if (page == 1) {
                      items = {{"11", "旧标题"}, {"12", "新 款 T恤"}};
                    } else {
                      items = {{"21", "帆布鞋"}, {"22", "旧标题"}};
                    }
                    for (const auto& [id, title] : items)
                      html += "<tr><td class=\"desc\"><p><a title=\"宝贝\" href=\"http://item.market.test/item.htm?id=" + id +
                              "\" target=\"_blank\">" + title + "</a></p><a href=\"#\">复制链接</a></td><td><label "
                              "for=\"selectedIds:" + id + "\">商家编码：" + (id == "22" ? "" : "C" + id) + "</label></td></tr>";
                    res.set_content(Utf8Page(html + "</table><p>关于</p>"), "text/html; charset=utf-8");
                  });
  gMarket->Handle(testing::TestMarketplace::kItemHost, "/item.htm", [](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    res.set_content(Utf8Page(id == "21" ? "<ul><li>颜色:白</li></ul>" : "<ul><li>货号:&nbsp;HH-" + id + "</li></ul>"),
                    "text/html; charset=utf-8");
  });
  {
    // The preloaded 旧标题 row with code OLD is expected to be overwritten, as the C11 in the result
    // shows.
    TKelpTable sp;
    sp.SetDatabaseName(dm->DatabasePath());
    sp.SetPassword(FixedDatabasePassword());
    sp.SetTableName("sptable");
    sp.Open();
    sp.EmptyTable();
    sp.Append();
    sp.FieldByName("SPName").SetAsString("旧标题");
    sp.FieldByName("SPBM").SetAsString("OLD");
    sp.Post();
    sp.Close();
  }
  Open("http://seller.market.test/auction/merchandise/auction_list.htm", "复制链接");
  TWebCJFormState& state = Window().State();
  state.SPCJBox.SetChecked(true);
  // Picks the 货号 entry by its text rather than by a fixed index.
  state.HHEdit.SetItemIndex(state.HHEdit.IndexOf("货号"));
  prompts.ExpectMessage(kTitlesQuestion, IDOK).ExpectMessage(TitlesDoneMessage(4));
  state.Click("CJSPTBItem");
  EXPECT_EQ(TableRows("sptable", {"SPName", "SPJC", "SPBM"}),
            (std::vector<std::string>{"旧标题|HH-22|C11", "新款T恤|HH-12|C12", "帆布鞋||C21"}));
}

}  // namespace
}  // namespace quillo

// The marketplace starts and the WebEngine environment is set before the QApplication exists,
// because the browser reads its flags at start. The event pump is installed before the probe,
// since WaitFor pumps through it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quillo::testing::TestMarketplace market;
  quillo::gMarket = &market;
  quillo::SetUpWebEngineEnvironment(market);
  QApplication app(argc, argv);
  quillo::TQtEventPump pump;
  quillo::ScopedEventPump installedPump(pump);
  {
    // Can WebEngine start here at all?
    quillo::testing::TempFolder probeFolder;
    // Loads a tiny page. If loadFinished does not arrive within 30000 ms, gNoWebEngine is set and
    // each test's SetUp skips with that text.
    QWebEngineView probe;
    bool loaded = false;
    QObject::connect(&probe, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    probe.setHtml(QStringLiteral("<p>probe</p>"));
    if (!quillo::WaitFor([&] { return loaded; }, 30000))
      quillo::gNoWebEngine = "Qt WebEngine did not load a page within 30 s here; the browser tests cannot run";
  }
  // The marketplace and application, locals of main, outlive every test run here.
  return RUN_ALL_TESTS();
}
