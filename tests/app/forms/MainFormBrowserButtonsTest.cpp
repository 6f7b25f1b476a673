// The main window's collection page and browser rebuild button, with a
// recording collection browser and recording integration steps.
#include <gtest/gtest.h>

#include "MainFormHandlersFixture.h"
#include "core/datamodule/MarketHosts.h"
#include "core/state/MarketSites.h"
#include "core/text/TextScrambling.h"

namespace quillo::formstest {
namespace {

// After Created, the collection browser's three callbacks are replaced, so each call lands in log
// as text, in call order.
class BrowserButtonsTest : public MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    Created();
    handlers->CollectionBrowser.Show = [this] { log.push_back("show"); };
    handlers->CollectionBrowser.NavigateWebB1 = [this](const std::string& url) { log.push_back("go " + url); };
    handlers->CollectionBrowser.AutoLogin = [this](int mode, const std::string& user, const std::string& pw) {
      log.push_back("login " + std::to_string(mode) + " " + user + " " + pw);
    };
  }
  // Stores a logintable row with the password encrypted under kAccountPasswordKey; the row's
  // returned id is what the automatic login list item starts with.
  int Account(const std::string& user, const std::string& password, const std::string& site) {
    return Add("logintable", {{"USERNAME", user}, {"PWD", EncryptText(password, kAccountPasswordKey)}, {"LOGINWEB", site}});
  }
  std::vector<std::string> log;
};

TEST_F(BrowserButtonsTest, ManualLoginNavigatesByTheChosenSite) {
  // Index 0 chooses the trade site and 1 the distributor site; with -1 the click only shows the
  // browser and navigates nowhere.
  main.WebBox.SetItemIndex(0);
  main.Click("LoginBtn");
  main.WebBox.SetItemIndex(1);
  main.Click("LoginBtn");
  main.WebBox.SetItemIndex(-1);
  main.Click("LoginBtn");
  // The expected URLs are built from the same MarketHosts, so the test holds for whatever hosts it
  // returns.
  const TMarketHosts& hosts = MarketHosts();
  EXPECT_EQ(log, (std::vector<std::string>{"show", "go " + hosts.Url(TMarketRole::Trade, "/trade/itemlist/list_sold_items.htm"),
                                            "show", "go " + hosts.Url(TMarketRole::Distributor, "/supplier/order/order_list.htm"),
                                            "show"}));
}

TEST_F(BrowserButtonsTest, AutomaticLoginByTheStoredAccountsSite) {
  const int market = Account("店主", "pw-1", kLoginSiteMarket);
  const int distributor = Account("分销", "pw-2", kLoginSiteDistributor);
  // A site that is neither kLoginSiteMarket nor kLoginSiteDistributor: the browser is shown, but
  // no login follows.
  const int other = Account("拍拍", "pw-3", "拍拍网");
  for (int id : {market, distributor, other}) {
    // The item begins with the account id, then a full-width colon and the rest of the text.
    main.AutoWebBox.SetItems({std::to_string(id) + "： x --y"});
    main.AutoWebBox.SetItemIndex(0);
    main.Click("AutoBitBtn");
  }
  // Login mode 1 is for the market site and 2 for the distributor; the password arrives decrypted.
  EXPECT_EQ(log, (std::vector<std::string>{"show", "login 1 店主 pw-1", "show", "login 2 分销 pw-2", "show"}));
}

TEST_F(BrowserButtonsTest, AutomaticLoginWithoutAnAccountSaysWhy) {
  prompts.ExpectMessage("未进行自动登陆设置,请手动登陆");
  // An empty list gives the message that no automatic login is set.
  main.AutoWebBox.ClearItems();
  main.Click("AutoBitBtn");
  // A deleted account, and list texts that are no account id: none goes into the filter.
  for (const char* item : {"999： gone --x", "1 OR ID>0： x --y", "： x"}) {
    // Each of the three items gets the not-found message and no browser call, so log stays empty
    // at the end.
    prompts.ExpectMessage("未找到该登陆用户名,请重新设置");
    main.AutoWebBox.SetItems({item});
    main.AutoWebBox.SetItemIndex(0);
    main.Click("AutoBitBtn");
  }
  EXPECT_TRUE(log.empty());
}

// The rebuild's handler (its button is not shown on this platform).
TEST_F(BrowserButtonsTest, TheRebuildStopsAtTheFirstFailureWithItsOneMessage) {
  // Each case fails at one step; steps lists the calls up to and including the failing one, and
  // only the all-true case reaches the version step.
  struct Case {
    bool link, bar, menu;
    const char* message;
    std::vector<std::string> steps;
  } cases[] = {
      {false, true, true, "创建IE一键链接文失败", {"link"}},
      {true, false, true, "创建IE工具条按钮失败", {"link", "bar"}},
      {true, true, false, "创建IE右键菜单失败", {"link", "bar", "menu"}},
      {true, true, true, "IE重建成功", {"link", "bar", "menu", "ver"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps;
    // The four steps are replaced by recorders that also check that each one is called forced.
    handlers->BrowserIntegration = {
        [&](bool forced) { EXPECT_TRUE(forced); steps.push_back("link"); return c.link; },
        [&](bool forced) { EXPECT_TRUE(forced); steps.push_back("bar"); return c.bar; },
        [&](bool forced) { EXPECT_TRUE(forced); steps.push_back("menu"); return c.menu; },
        [&](bool forced) { EXPECT_TRUE(forced); steps.push_back("ver"); }};
    // The confirmation is answered first, then the case's single outcome message is expected.
    prompts.ExpectMessage("是否进行重新IE一键设置?", IDOK);
    prompts.ExpectMessage(c.message);
    handlers->IEBtnClick();
    EXPECT_EQ(steps, c.steps) << c.message;
  }
  // With Cancel, only the question is expected and no outcome message.
  prompts.ExpectMessage("是否进行重新IE一键设置?", IDCANCEL);
  handlers->IEBtnClick();
}

}  // namespace
}  // namespace quillo::formstest
