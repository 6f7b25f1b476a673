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
#include "integration/browser/MarketGet.h"
#include "integration/collection/CollectionEngine.h"
#include "core/datamodule/ICollectionEngine.h"
#include "platform/ClipboardPort.h"
#include "integration/browser/WebCJForm.h"
#include "platform/CurlHttpClient.h"
#include "platform/IniFiles.h"
#include "platform/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/TestMarketplace.h"
// Batch shipping on the marketplace's consign pages.
#include "app/ui/SelFH.h"
#include "integration/browser/SelFHForm.h"
#include "platform/AtomicFileWrite.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/TextCodec.h"
#include "support/ConsignPages.h"
#include "support/SMSGatewayFixture.h"

namespace quillo {
namespace {

testing::TestMarketplace* gMarket = nullptr;
std::string gNoWebEngine;  // why WebEngine cannot run here, empty when it can

// Processes events until done() or ms pass.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    ProcessMessages();
  }
  return true;
}

class ProxiedClient : public IHttpClient {
 public:
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override {
    THttpOptions proxied = options;
    proxied.Proxy = gMarket->ProxyUrl();
    return client_.Send(request, proxied);
  }

 private:
  CurlHttpClient client_;
};

class WebEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gNoWebEngine.empty()) GTEST_SKIP() << gNoWebEngine;
    WriteDeliveredDatabases(folder_.str());
    program.ExePath = folder_.str() + "/";
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    testing::WriteFile(program.ExePath + kSettingsFile, testing::TestMarketplace::HostSettings());
    MarketHosts() = TMarketHosts();
    MarketHosts().Load(program.ExePath + kSettingsFile);
    dm = std::make_unique<TDataModule1>(program, main, windows);
    handlers = std::make_unique<TMainFormHandlers>(program, main);
    handlers->SetDataModule(dm.get());
    opener = std::make_unique<TWebCJOpener>(*dm, *handlers, program.ExePath);
    opener->Show();  // installs the browsers' cookies
    cookies = InstalledPort<IBrowserCookies>();
    // Every test starts logged out.
    QuilloWebProfile(program.ExePath).cookieStore()->deleteAllCookies();
    WaitFor([] { return false; }, 200);
  }
  void TearDown() override {
    opener.reset();
    WaitFor([] { return false; }, 100);
    handlers.reset();
    dm.reset();
    WebCJHooks() = {};
  }

  TWebCJWindow& Window() { return *opener->Window(); }
  // Waits for the browser's page to be loaded and to hold text.
  bool PageHolds(TWebBrowser& browser, const std::string& text) {
    return WaitFor([&] {
      try {
        return browser.BodyOuterHTML().find(text) != std::string::npos;
      } catch (const EBrowserError&) {
        return false;
      }
    });
  }

  testing::TempFolder folder_;
  ScriptedPrompts prompts;
  ScopedPromptPort promptPort{prompts};
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TMainFormHandlers> handlers;
  std::unique_ptr<TWebCJOpener> opener;
  IBrowserCookies* cookies = nullptr;
};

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
  static testing::ConsignPages consign;
  static const bool served = (consign.Serve(*gMarket), true);
  (void)served;
  consign.Set("7001", testing::ConsignPages::State::Open);
  consign.Set("7002", testing::ConsignPages::State::Open);
  testing::SMSGatewayFixture gateway("pw-sms");
  gateway.Reply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");  // 发送短信成功
  gateway.Reply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");
  TIniFile(program.ExePath + kSettingsFile).WriteStrings({{"SMS", "HOST", gateway.Host()}, {"SELFH", "FHCHECK", "1"}});
  MarketProxiedClient client;
  ScopedHttpClient installedClient(client);
  main.SMSAutoCB.SetChecked(true);
  main.SMSUserEdit.SetText("卖家1");
  main.SMSPWDEdit.SetText("pw-sms");
  main.FHMBMemo.SetText("您的订单已由[快递公司]发出");

  TKelpTable fhm;
  fhm.SetDatabaseName(dm->DatabasePath());
  fhm.SetPassword(FixedDatabasePassword());
  fhm.SetTableName("fhm");
  fhm.Open();
  const std::pair<const char*, const char*> orders[] = {{"顺丰", "SF0001"}, {"联昊通", "LT0002"}};
  for (int i = 0; i < 2; ++i) {
    fhm.Append();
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
  TSelFHFormState form(*dm, collection);
  {
    TSelFHForm view(form);
    EXPECT_EQ(TFormBinder::CheckWidgets(form, view), std::vector<std::string>{});
    TFormBinder binder(form, view);
    form.FormCreate();
    form.FormShow();
    view.show();
    EXPECT_EQ(form.SELFHMQ.RecordCount(), 2);
    form.RB2.SetChecked(true);
    form.WaitBox.SetChecked(false);
    form.SetALLSel(true);
    prompts.ExpectMessage("将已选择的订单按:自已联系的物流方式进行自动发货,是否继续?", 1);
    form.Click("PLFHBtn");
    ScriptedFileDialogs files;
    ScopedPort<FileDialogPort> filePort(files);
    files.Expect(TFileDialogKind::Save, program.ExePath + "log.txt");
    form.Click("OutBtn");
    form.FormClose();
  }
  const std::vector<std::string> log = form.LogMemo.Lines().ToVector();
  ASSERT_FALSE(log.empty());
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
  for (after.First(); !after.Eof(); after.Next())
    marked += after.FieldByName("YFH").AsBoolean() && after.FieldByName("YSMS").AsBoolean();
  EXPECT_EQ(marked, 2);
  after.Close();
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(program.ExePath + "log.txt", saved));
  EXPECT_NE(GbkToUtf8(saved).find("发货成功--订单编号:7002  买家昵称:买家1  发送短信成功\r\n"), std::string::npos);
  EXPECT_TRUE(prompts.AllAnswered());
}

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
  const auto form = gMarket->LastForm(testing::TestMarketplace::kLoginHost, "/member/login.jhtml");
  EXPECT_EQ(form.at("TPL_username"), gMarket->User);
  EXPECT_EQ(form.at("TPL_password"), gMarket->Password);
  TQtWebBrowser& b1 = Window().WebB1();
  EXPECT_EQ(b1.RunPageScript("return Array.prototype.map.call(document.querySelectorAll('input'),function(e){return e.value;}).join('|');"),
            "\"pw-1|pw-1\"");

  // Logged in: the list shows the seller, the download window opens.
  int downloads = 0;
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
  ProxiedClient client;
  ScopedHttpClient installedClient(client);
  ASSERT_TRUE(WaitFor([&] { return !cookies->CookiesFor("http://trade.market.test/").empty(); }));
  EXPECT_NE(MarketGet("http://trade.market.test/trade/itemlist/list_sold_items.htm", 5000).find(gMarket->Nick),
            std::string::npos);
}

TEST_F(WebEngineTest, AStoredAccountLogsInByTheAutomaticLoginButton) {
  TKelpTable accounts;
  accounts.SetDatabaseName(dm->DatabasePath());
  accounts.SetPassword(FixedDatabasePassword());
  accounts.SetTableName("logintable");
  accounts.Open();
  accounts.Append();
  accounts.FieldByName("USERNAME").SetAsString(gMarket->User);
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

TEST_F(WebEngineTest, ALinkWithATargetOpensInTheSecondBrowserAndTheToolbarActsThere) {
  handlers->CollectionBrowser.AutoLogin(1, gMarket->User, gMarket->Password);
  TQtWebBrowser& b1 = Window().WebB1();
  b1.Navigate("http://trade.market.test/trade/itemlist/list_sold_items.htm");
  ASSERT_TRUE(PageHolds(b1, "订单详情"));
  gMarket->Page(testing::TestMarketplace::kTradeHost, "/trade/detail/trade_item_detail.htm", "<p>订单 1001</p>");
  b1.ClickById("detail1");
  ASSERT_TRUE(PageHolds(Window().WebB2(), "订单 1001"));
  EXPECT_EQ(Window().State().ActiveBrowser, 2);
  Window().WebB2().Navigate("http://trade.market.test/next");
  ASSERT_TRUE(PageHolds(Window().WebB2(), "没有这个页面"));
  Window().State().Click("PreTBItem");
  EXPECT_TRUE(PageHolds(Window().WebB2(), "订单 1001"));
}

class DistributorLoginTest : public WebEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(DistributorLoginTest, TypesThePasswordIntoEachPasswordField) {
  gMarket->DistributorPasswordFields = GetParam();
  handlers->CollectionBrowser.AutoLogin(2, "分销商", "pw-2");
  const auto form = gMarket->LastForm(testing::TestMarketplace::kDistributorLoginHost, "/member/login.jhtml");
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
  gMarket->Handle(testing::TestMarketplace::kLoginHost, "/member/login.jhtml",
                  [](const httplib::Request&, httplib::Response& res) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    res.set_content("<input id=\"TPL_username\"><input id=\"TPL_password\">", "text/html");
                  });
  opener->Show();
  const std::size_t before = gMarket->Requests().size();
  bool hiddenWhileRunning = false;
  QTimer::singleShot(300, [&] {
    Window().close();
    hiddenWhileRunning = opener->Window() && opener->Window()->isHidden();
  });
  handlers->CollectionBrowser.AutoLogin(1, gMarket->User, gMarket->Password);
  EXPECT_TRUE(hiddenWhileRunning);
  EXPECT_EQ(windows.WebCJForm, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(opener->Window(), nullptr);
  const std::vector<std::string> requests = gMarket->Requests();
  for (std::size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].find("POST"), std::string::npos) << requests[i];
}

// Records the clipboard's text at each collection.
class RecordingEngine : public ICollectionEngine {
 public:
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

const char* kDetailUrl = "http://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=2041378659012345";

// The detail page fixture as the marketplace would serve it (its capture
// line dropped).
void ServeDetailPage() {
  std::string page = testing::ReadFile(std::string(QUILLO_FIXTURES) + "/marketplace/taobao-detail.html");
  page.erase(0, page.find('\n') + 1);
  gMarket->Page("trade.example.com", "/trade/detail/trade_item_detail.htm",
                "<html><head><meta charset=\"utf-8\"></head><body>" + page + "</body></html>");
}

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
  EXPECT_EQ(engine.collected[0], "KVSOFTIE9S" + std::string(kDetailUrl) + "KVSOFTIE9E" + window.WebB1().BodyInnerHTML());
  dm->SetCollectionEngine(nullptr);
}

TEST_F(WebEngineTest, TheCaptureOfADetailPageStoresItsOrder) {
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

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quillo::testing::TestMarketplace market;
  quillo::gMarket = &market;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The browser's sandbox refuses to start as root (CI runs as root).
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          QByteArray("--proxy-server=") + QByteArray::fromStdString(market.ProxyUrl()) +
              " --proxy-bypass-list=<-loopback> --disable-gpu");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  quillo::TQtEventPump pump;
  quillo::ScopedEventPump installedPump(pump);
  {
    // Can WebEngine start here at all?
    quillo::testing::TempFolder probeFolder;
    QWebEngineView probe;
    bool loaded = false;
    QObject::connect(&probe, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    probe.setHtml(QStringLiteral("<p>probe</p>"));
    if (!quillo::WaitFor([&] { return loaded; }, 30000))
      quillo::gNoWebEngine = "Qt WebEngine did not load a page within 30 s here; the browser tests cannot run";
  }
  return RUN_ALL_TESTS();
}
