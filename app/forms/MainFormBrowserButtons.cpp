// The main window's collection page (manual and automatic login into the
// collection browser) and the browser-integration rebuild button.
#include <charconv>
#include <optional>

#include "app/forms/MainFormHandlers.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/datamodule/TableCloser.h"
#include "core/state/MarketSites.h"
#include "core/text/TextHelpers.h"
#include "core/text/TextScrambling.h"
#include "core/text/qmvfun.h"

namespace quillo {
namespace {

// Message shown when the automatic-login list is empty; also used below for the next case.
constexpr const char* kNoAutoLogin = "未进行自动登陆设置,请手动登陆";
// Message shown both for an item with no numeric id and for an id that matches no row in
// logintable.
constexpr const char* kAccountNotFound = "未找到该登陆用户名,请重新设置";

// The account id before the list item's full-width colon, as a number: it
// goes into a filter, so anything else finds no account.
std::optional<int32_t> AccountId(const std::string& item) {
  // With no colon, find returns npos and substr keeps the whole item, so "12：shop" and " 12 " both
  // give "12".
  const std::string text = Trim(item.substr(0, item.find("：")));
  int32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Text that is not digits only fails here, because from_chars accepts no leading space or '+'
  // and must consume every character. For example, "12a" stops at 'a', and a number too large for
  // int32 gives result_out_of_range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

}  // namespace

void TMainFormHandlers::LoginBtnClick() {
  if (CollectionBrowser.Show) CollectionBrowser.Show();
  const TMarketHosts& hosts = MarketHosts();
  std::string url;
  // Item 0 opens the trade sold-items list and item 1 opens the distributor order list. Any other
  // index, including -1, leaves the browser where it is.
  switch (form_.WebBox.ItemIndex()) {
    case 0:
      url = hosts.Url(TMarketRole::Trade, "/trade/itemlist/list_sold_items.htm");
      break;
    case 1:
      url = hosts.Url(TMarketRole::Distributor, "/supplier/order/order_list.htm");
      break;
    default:
      return;  // nothing chosen: the browser is shown, nowhere navigated
  }
  if (CollectionBrowser.NavigateWebB1) CollectionBrowser.NavigateWebB1(url);
}

void TMainFormHandlers::AutoBitBtnClick() {
  const std::string item = Trim(form_.AutoWebBox.Text());
  if (item.empty()) {
    ShowMsg(kNoAutoLogin);
    return;
  }
  const std::optional<int32_t> id = AccountId(item);
  if (!id) {
    ShowMsg(kAccountNotFound);
    return;
  }
  TDataModule1& dm = DataModule();
  std::string user, password, site;
  {
    // The closer closes USERQ when this block ends, including on the early return.
    TableCloser closer(dm.USERQ);
    // The filter is built from the parsed integer, so it contains only digits and an optional
    // minus sign.
    dm.OpenTable(dm.USERQ, dm.DatabasePath(), "logintable", "ID=" + std::to_string(*id), "", true);
    if (!dm.USERQ.Active() || dm.USERQ.IsEmpty()) {
      dm.USERQ.Close();
      ShowMsg(kAccountNotFound);
      return;
    }
    dm.USERQ.First();
    user = dm.USERQ.FieldByName("USERNAME").AsString();
    password = DecryptText(dm.USERQ.FieldByName("PWD").AsString(), kAccountPasswordKey);
    site = dm.USERQ.FieldByName("LOGINWEB").AsString();
  }
  // Mode 1 is the market site and mode 2 the distributor site. Any other LOGINWEB value still
  // shows the browser but skips the automatic login.
  const int mode = site == kLoginSiteMarket ? 1 : site == kLoginSiteDistributor ? 2 : 0;
  if (CollectionBrowser.Show) CollectionBrowser.Show();
  if (mode != 0 && CollectionBrowser.AutoLogin) CollectionBrowser.AutoLogin(mode, user, password);
}

void TMainFormHandlers::IEBtnClick() {
  if (!AskOK("是否进行重新IE一键设置?")) return;
  const TBrowserIntegration& ie = BrowserIntegration;
  // The three steps run in order and stop at the first failure. The version is written only after
  // all three succeed, and passing true forces each step, unlike the start-up call with false.
  if (!ie.CreateLinkFile || !ie.CreateLinkFile(true)) {
    ShowMsg("创建IE一键链接文失败");
    return;
  }
  if (!ie.AddToIEBar || !ie.AddToIEBar(true)) {
    ShowMsg("创建IE工具条按钮失败");
    return;
  }
  if (!ie.AddToIEMenu || !ie.AddToIEMenu(true)) {
    ShowMsg("创建IE右键菜单失败");
    return;
  }
  if (ie.WriteQuilloIEVer) ie.WriteQuilloIEVer(true);
  ShowMsg("IE重建成功");
}

}  // namespace quillo
