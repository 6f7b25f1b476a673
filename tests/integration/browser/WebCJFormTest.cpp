// The collection browser window's handlers on scripted browsers and a
// virtual clock: settings, new windows, the toolbar, nick detection, the
// automatic logins and closing in the middle of one.
#include "integration/browser/WebCJForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/DataModuleFixture.h"
#include "core/datamodule/MarketHosts.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo {
namespace {

// Drives the form's handlers directly, with scripted dialogs and the virtual pump; no host file is
// loaded here.
class WebCJFormTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    // The browsers keep their default load time here; only some tests set LoadMs.
    for (TFakeBrowser* b : {&b1, &b2, &temp}) b->Pump = &pump;
    form = std::make_unique<TWebCJForm>(*dm, state, b1, b2, temp);
    // Records when the form frees its window, which the closing tests check against the login
    // still running.
    form->OnRelease = [this] { released = true; };
  }
  void TearDown() override {
    form.reset();
    DataModuleTest::TearDown();
  }
  // True when the browser's action log holds exactly this entry, e.g. "stop" or "back".
  bool Logged(const TFakeBrowser& b, const std::string& entry) const {
    return std::find(b.Log.begin(), b.Log.end(), entry) != b.Log.end();
  }

  TVirtualEventPump pump;
  ScopedEventPump installedPump{pump};
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
  TFakeBrowser b1, b2, temp;
  TWebCJFormState state;
  std::unique_ptr<TWebCJForm> form;
  bool released = false;
  const TMarketHosts& hosts = MarketHosts();
};

TEST_F(WebCJFormTest, SettingsAreReadAtCreationAndWrittenAtClosing) {
  TIniFile ini(Path("QuilloSet.ini"));
  // HDFKNOTCJ=1 checks CB2; CB3 has no key, so it takes its default; DEFFIELD names an item
  // missing from the list.
  ini.WriteStrings({{"WEBCJ", "HDFKNOTCJ", "1"}, {"SPTITLECJ", "ALLFIELD", "款号#货号#"}, {"SPTITLECJ", "DEFFIELD", "条码"}});
  form->FormCreate();
  EXPECT_TRUE(state.CB2.Checked());
  EXPECT_TRUE(state.CB3.Checked());  // default
  // The ALLFIELD list is split on '#', and the trailing '#' adds no empty item.
  EXPECT_EQ(state.HHEdit.Items(), (std::vector<std::string>{"款号", "货号"}));
  EXPECT_EQ(state.HHEdit.Text(), "款号");  // the stored one is not in the list
  state.CB3.SetChecked(false);
  state.HHEdit.SetItemIndex(1);
  // Showing the form modeless registers it as the open collection window.
  ShowModeless(state);
  EXPECT_EQ(dialogs.History(), (std::vector<std::string>{"modeless TWebCJForm"}));
  EXPECT_EQ(windows.WebCJForm, &state);
  // Closing writes CB3 as "0" and the selected item as DEFFIELD, frees the window, clears the
  // registration and stops both browsers.
  state.Click("CloseTBItem");
  EXPECT_TRUE(released);
  EXPECT_EQ(windows.WebCJForm, nullptr);
  EXPECT_EQ(ini.ReadString("WEBCJ", "TKNOTCJ", ""), "0");
  EXPECT_EQ(ini.ReadString("SPTITLECJ", "DEFFIELD", ""), "货号");
  EXPECT_EQ(ini.ReadString("SPTITLECJ", "ALLFIELD", ""), "款号#货号#");  // only read
  EXPECT_TRUE(Logged(b1, "stop"));
  EXPECT_TRUE(Logged(b2, "stop"));
}

TEST_F(WebCJFormTest, ANewWindowOpensInTheOtherBrowserAndTheToolbarActsThere) {
  int front = 0;
  state.OnBringToFront = [&](int browser) { front = browser; };
  b1.Navigate("http://a.test/1");
  // A new window opened from b1 goes to b2, which becomes the active browser and is brought to the
  // front.
  b1.OpenNewWindow("http://a.test/2");
  EXPECT_EQ(state.ActiveBrowser, 2);
  EXPECT_EQ(front, 2);
  EXPECT_EQ(b2.LocationURL(), "http://a.test/2");
  b2.Navigate("http://a.test/3");
  // Back, forward and refresh act on the active b2 only; b1's log gets no "back".
  state.Click("PreTBItem");
  EXPECT_EQ(b2.LocationURL(), "http://a.test/2");
  state.Click("NextTBItem");
  state.Click("RefTBItem");
  EXPECT_EQ(b2.LocationURL(), "http://a.test/3");
  EXPECT_FALSE(Logged(b1, "back"));
  // From b2 the new window goes back to b1, so the two alternate.
  b2.OpenNewWindow("http://a.test/4");
  EXPECT_EQ(state.ActiveBrowser, 1);
  EXPECT_EQ(b1.LocationURL(), "http://a.test/4");
  // The hidden temp browser refuses new windows.
  EXPECT_EQ(temp.OpenNewWindow("http://a.test/5"), nullptr);

  // The maximize button toggles its caption between restore and maximize.
  state.Click("MaxTBItem");
  EXPECT_EQ(state.MaxTBItem.Caption(), " 恢  复 ");
  state.Click("MaxTBItem");
  EXPECT_EQ(state.MaxTBItem.Caption(), " 最大化 ");
}

TEST_F(WebCJFormTest, NickAndMarkupVariantFromTheActivePage) {
  // The uppercase, unquoted user-nick markup and the lowercase j_UserNick markup each give the
  // nick and set a different tag in program.IEHtmlVer.
  b1.Pages["http://a.test/up"] = "<div id=\"seller-nav\"><A class=user-nick href=x target=_top>老店</A></div>";
  b1.Pages["http://a.test/low"] =
      "<div id=\"site-nav\"><div id=\"seller-nav\"><a class=\"j_UserNick\" target=\"_top\">新店</a></div></div>";
  b1.Navigate("http://a.test/up");
  form->ReadSellerNick();
  EXPECT_EQ(state.SellerNick, "老店");
  EXPECT_EQ(program.IEHtmlVer, "IE8");
  b1.Navigate("http://a.test/low");
  form->ReadSellerNick();
  EXPECT_EQ(state.SellerNick, "新店");
  EXPECT_EQ(program.IEHtmlVer, "IE9");
}

TEST_F(WebCJFormTest, DownloadAndShippingWithoutSellerNavigationSayWhy) {
  int shown = 0;
  // The hooks only count how often the download and shipping forms would open; they are reset at
  // the end so later tests get the defaults.
  WebCJHooks().ShowDownDDForm = [&](TWebCJForm&) { ++shown; };
  WebCJHooks().ShowSelFHForm = [&](TWebCJForm&) { ++shown; };
  // A trade page without the seller navigation: both buttons report no logged-in user, and
  // shipping also switches PageControl1 to page 3.
  b1.Navigate(hosts.Url(TMarketRole::Trade, "/x"));
  prompts.ExpectMessage("未检测到登陆用户,请先登陆帐户");
  state.Click("DownDDItem");
  prompts.ExpectMessage("未检测到登陆用户,请先登陆帐户");
  state.Click("FHTBItem");
  EXPECT_EQ(state.PageControl1.PageIndex(), 3);
  b1.Navigate("http://elsewhere.test/x");
  // A page off the market hosts is refused for batch shipping before any login check.
  prompts.ExpectMessage("此页面不能进行批量发货,请点击已卖出的宝贝页面");
  state.Click("FHTBItem");
  EXPECT_EQ(shown, 0);
  // With the nick present on a trade page, both forms open.
  b1.Pages[hosts.Url(TMarketRole::Trade, "/sold")] = "<div id=\"seller-nav\"><a class=\"user-nick\" target=\"_top\">甲</a></div>";
  b1.Navigate(hosts.Url(TMarketRole::Trade, "/sold"));
  state.Click("DownDDItem");
  state.Click("FHTBItem");
  EXPECT_EQ(shown, 2);
  WebCJHooks() = {};
}

// The ids the login fills: username, password and the submit button.
std::string LoginPage() {
  return "<input id=\"TPL_username\"><input id=\"TPL_password\" type=\"password\"><button id=\"J_SubmitStatic\">登录</button>";
}

TEST_F(WebCJFormTest, AutoTaoBaoFillsTheLoginAndTheSecondPasswordFields) {
  const std::string login = hosts.Url(TMarketRole::Login, "/member/login.jhtml?enup=false&ssl=false&redirectURL=") +
                            hosts.Url(TMarketRole::Trade, "/trade/itemlist/list_sold_items.htm");
  const std::string verify = hosts.Url(TMarketRole::Login, "/member/verify");
  b1.LoadMs = 300;
  b1.Pages[login] = LoginPage();
  // The verify page repeats one password id, yet the expected log shows a single fill.
  b1.Pages[verify] = "<input id=\"TPL_password_1\" type=\"password\"><input id=\"TPL_password_1\" type=\"password\">";
  b1.OnClickId["J_SubmitStatic"] = [&](TFakeBrowser& b) { b.Navigate(verify); };
  form->AutoTaoBao("seller1", "pw-1");
  // The username is cleared before it is typed, and the verify page is filled after the submit's
  // navigation.
  EXPECT_EQ(b1.Log, (std::vector<std::string>{"navigate " + login, "set TPL_username=", "set TPL_username=seller1",
                                               "set TPL_password=pw-1", "click J_SubmitStatic", "navigate " + verify,
                                               "set TPL_password_1=pw-1"}));
}

TEST_F(WebCJFormTest, PasswordsGoOnlyIntoTheLoginHostsPages) {
  const std::string login = hosts.Url(TMarketRole::Login, "/member/login.jhtml?enup=false&ssl=false&redirectURL=") +
                            hosts.Url(TMarketRole::Trade, "/trade/itemlist/list_sold_items.htm");
  b1.Pages["http://evil.test/"] = LoginPage();
  // Reaching the login page redirects b1 to another host that serves the same form; no log entry
  // may contain the password.
  b1.OnArrive[login] = [](TFakeBrowser& b) { b.Navigate("http://evil.test/"); };
  form->AutoTaoBao("seller1", "pw-1");
  for (const std::string& entry : b1.Log) EXPECT_EQ(entry.find("pw-1"), std::string::npos) << entry;
}

TEST_F(WebCJFormTest, ClosingDuringTheLoginTypesNothingMoreAndFreesTheWindowAfterwards) {
  const std::string login = hosts.Url(TMarketRole::Login, "/member/login.jhtml?enup=false&ssl=false&redirectURL=") +
                            hosts.Url(TMarketRole::Trade, "/trade/itemlist/list_sold_items.htm");
  // The page takes 2000 ms to load and the close comes at 500 ms, so it lands while the login is
  // still waiting for the page.
  b1.LoadMs = 2000;
  b1.Pages[login] = LoginPage();
  ShowModeless(state);
  bool hidden = false;
  state.OnHide = [&] { hidden = true; };
  pump.After(500, [&] {
    state.Click("CloseTBItem");
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(released);  // the login still runs
  });
  form->AutoTaoBao("seller1", "pw-1");
  EXPECT_TRUE(released);
  // After the close, the log holds only the navigation and the stop; nothing is typed.
  EXPECT_EQ(b1.Log, (std::vector<std::string>{"navigate " + login, "stop"}));
}

class AutoTaoBao2Test : public WebCJFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutoTaoBao2Test, FillsAsManyPasswordFieldsAsThePageHas) {
  const int fields = GetParam();
  const std::string login = hosts.Url(TMarketRole::DistributorLogin, "/member/login.jhtml?ssl=false&redirectURL=") +
                            hosts.Url(TMarketRole::Distributor, "/supplier/order/order_list.htm");
  // The password-login link comes first, TPL_password is a hidden input, and the parameter adds
  // that many visible password inputs.
  std::string page = "<a id=\"J_Quick2Static\">密码登录</a><input id=\"TPL_username\"><input id=\"TPL_password\" type=\"hidden\">";
  for (int i = 0; i < fields; ++i) page += "<input type=\"password\">";
  page += "<button id=\"J_Submit\">登录</button>";
  b1.Pages[login] = page;
  b1.OnClickId["J_Submit"] = [](TFakeBrowser& b) { b.Navigate("http://done.test/"); };
  form->AutoTaoBao2("分销商", "pw-2");
  // "password N" logs the count of password fields found, and the submit is clicked as the first
  // button.
  EXPECT_EQ(b1.Log, (std::vector<std::string>{"navigate " + login, "click J_Quick2Static", "set TPL_username=",
                                               "set TPL_username=分销商", "password " + std::to_string(fields),
                                               "set TPL_password=pw-2", "click button[0]",
                                               "navigate http://done.test/"}));
  // The login leaves a WLogin2 dump in the log folder.
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "WLogin2"));
}

INSTANTIATE_TEST_SUITE_P(Fields, AutoTaoBao2Test, ::testing::Values(0, 1, 2));

TEST_F(WebCJFormTest, TheDistributorLoginWaitsFiftyRoundsAtMost) {
  const std::string login = hosts.Url(TMarketRole::DistributorLogin, "/member/login.jhtml?ssl=false&redirectURL=") +
                            hosts.Url(TMarketRole::Distributor, "/supplier/order/order_list.htm");
  // The page offers only the other-account link, so the login retries it every round until its
  // limit.
  b1.Pages[login] = "<a id=\"J_OtherAccountV\">换个账户</a><input id=\"TPL_username\"><input id=\"TPL_password\"><button id=\"J_Submit\">登录</button>";
  b1.OnClickId["J_Submit"] = [](TFakeBrowser& b) { b.Navigate("http://done.test/"); };
  form->AutoTaoBao2("分销商", "pw-2");
  // The link is clicked once per round, and there are 50 rounds.
  EXPECT_EQ(std::count(b1.Log.begin(), b1.Log.end(), "click J_OtherAccountV"), 50);
  // Each round waits about 200 ms: 50 rounds take at least 10000 and under 11000 virtual ms.
  EXPECT_GE(pump.Elapsed(), 50u * 200u);
  EXPECT_LT(pump.Elapsed(), 50u * 220u);
}

}  // namespace
}  // namespace quillo
