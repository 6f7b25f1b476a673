/*
 * Controls the collection browser window. It attaches its two visible browsers and one hidden
 * browser to a shared page wait, and sends a new window of one visible browser into the other. It
 * binds the toolbar's named clicks to member handlers, and keeps the window's check boxes and
 * field list in a settings file. It also reads the seller's nick and markup variant from the page,
 * and fills the marketplace's two login pages. Each toolbar operation holds a TOperation, so a
 * close during a running operation sets the stop flags at once but delays Release until the last
 * operation ends.
 */
#include "integration/browser/WebCJForm.h"

#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/text/qmvfun.h"
#include "integration/browser/WebCJBatch.h"
#include "platform/ports/BrowserPort.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

// Upper-case anchors in the seller's navigation: the older markup variant.
constexpr const char* kUpperCaseNavPattern = "<A class=user-nick.*?</A>&&&<A class=\"j_UserNick.*?</A>";

// A missing element or a browser error gives an empty text.
std::string InnerOrEmpty(TWebBrowser& browser, const std::string& id) {
  try {
    return browser.ElementInnerHTML(id);
  } catch (const EBrowserError&) {
    return {};
  }
}

// Sets an input the login needs; a page without it is not the login page
// the program knows, which stops the login as the platform's automation
// error did.
void SetLoginField(TWebBrowser& browser, const std::string& id, const std::string& value) {
  // A result of 0 is taken to mean that no element had this id.
  if (browser.SetValueById(id, value) == 0) throw EBrowserError("登录页面上没有 " + id);
}

}  // namespace

// There is one function-local instance for the whole program.
TWebCJHooks& WebCJHooks() {
  static TWebCJHooks hooks;
  return hooks;
}

TWebCJForm::TWebCJForm(TDataModule1& dm, TWebCJFormState& state, TWebBrowser& webB1, TWebBrowser& webB2,
                       TWebBrowser& tempWebB)
    : State(state), WebB1(webB1), WebB2(webB2), TempWebB(tempWebB), dm_(dm) {
  // Each visible browser's progress goes into State and fires OnProgress. The hidden browser is
  // attached without a progress callback.
  auto progress = [this](int value, int max) {
    State.Progress = value;
    State.ProgressMax = max;
    if (State.OnProgress) State.OnProgress();
  };
  PageWait.Attach(WebB1, progress);
  PageWait.Attach(WebB2, progress);
  PageWait.Attach(TempWebB);
  // A new window of one visible browser opens in the other, which comes to
  // the front; the hidden browser opens none.
  WebB1.OnNewWindow = [this](const std::string&) {
    SetActiveBrowser(2);
    return &WebB2;
  };
  WebB2.OnNewWindow = [this](const std::string&) {
    SetActiveBrowser(1);
    return &WebB1;
  };
  // The hidden browser opens no new window at all.
  TempWebB.OnNewWindow = [](const std::string&) -> TWebBrowser* { return nullptr; };

  struct Click {
    const char* name;
    void (TWebCJForm::*handler)();
  };
  static constexpr Click kClicks[] = {
      {"PreTBItem", &TWebCJForm::PreTBItemClick},     {"NextTBItem", &TWebCJForm::NextTBItemClick},
      {"RefTBItem", &TWebCJForm::RefTBItemClick},     {"MaxTBItem", &TWebCJForm::MaxTBItemClick},
      {"CloseTBItem", &TWebCJForm::CloseTBItemClick}, {"ViewDataItem", &TWebCJForm::ViewDataItemClick},
      {"DownDDItem", &TWebCJForm::DownDDItemClick},   {"FHTBItem", &TWebCJForm::FHTBItemClick},
      {"CJTBItem", &TWebCJForm::CJTBItemClick},       {"CJSPTBItem", &TWebCJForm::CJSPTBItemClick},
  };
  // Each toolbar name is bound to its member handler through the pointer-to-member in the table.
  for (const Click& click : kClicks) State.SetOnClick(click.name, [this, h = click.handler] { (this->*h)(); });
  State.SetOnClick("CB1", [this] { CB1Click(); });
  State.OnFormShow = [this] { FormShow(); };
  State.OnFormClose = [this] { FormClose(); };
  // The form registers its state with the data module. The destructor and Release clear that entry
  // only while it still points here.
  dm_.Windows().WebCJForm = &State;
}

// The browsers' callbacks capture this form, so they are cleared before it goes away.
TWebCJForm::~TWebCJForm() {
  for (TWebBrowser* browser : {&WebB1, &WebB2, &TempWebB}) {
    browser->OnProgressChange = nullptr;
    browser->OnNewWindow = nullptr;
  }
  State.OnFormShow = nullptr;
  State.OnFormClose = nullptr;
  if (dm_.Windows().WebCJForm == &State) dm_.Windows().WebCJForm = nullptr;
}

// When the last running operation ends after a close, the delayed Release happens here.
TWebCJForm::TOperation::~TOperation() {
  if (--form_.running_ == 0 && form_.closed_) form_.Release();
}

// Any value other than 2 means WebB1.
TWebBrowser& TWebCJForm::ActiveBrowser() const { return State.ActiveBrowser == 2 ? WebB2 : WebB1; }

void TWebCJForm::SetActiveBrowser(int browser) {
  // Any value other than 2 is stored as 1.
  State.ActiveBrowser = browser == 2 ? 2 : 1;
  if (State.OnBringToFront) State.OnBringToFront(State.ActiveBrowser);
}

std::string TWebCJForm::SettingsFile() const { return dm_.Program().ExePath + kSettingsFile; }

void TWebCJForm::FormCreate() {
  PageWait.ClearStop();
  State.PageSnapshotIds.clear();
  State.PageMerchantCodes.clear();
  ReadSettings();
}

void TWebCJForm::ReadSettings() {
  const TIniFile ini(SettingsFile());
  // By default, cash-on-delivery orders are collected and refund orders are left out.
  State.CB2.SetChecked(ini.ReadBool("WEBCJ", "HDFKNOTCJ", false));
  State.CB3.SetChecked(ini.ReadBool("WEBCJ", "TKNOTCJ", true));
  State.SPCJBox.SetChecked(ini.ReadBool("SPTITLECJ", "CHECK", false));
  std::vector<std::string> fields;
  // The field list is split at '#'. The default is "货号#ISBN编号#".
  TDataModule1::LoadAList(fields, ini.ReadString("SPTITLECJ", "ALLFIELD", "货号#ISBN编号#"), '#', "");
  State.HHEdit.SetItems(fields);
  const int chosen = State.HHEdit.IndexOf(ini.ReadString("SPTITLECJ", "DEFFIELD", "货号"));
  // The saved field is chosen if it is in the list, otherwise the first field. An empty list gives
  // -1.
  State.HHEdit.SetItemIndex(chosen >= 0 ? chosen : (fields.empty() ? -1 : 0));
}

void TWebCJForm::WriteSettings() {
  // "ALLFIELD" is only read: the seller edits the list in the file.
  TIniFile ini(SettingsFile());
  ini.SetOwnerOnly(true);
  ini.WriteStrings({{"WEBCJ", "HDFKNOTCJ", State.CB2.Checked() ? "1" : "0"},
                    {"WEBCJ", "TKNOTCJ", State.CB3.Checked() ? "1" : "0"},
                    {"SPTITLECJ", "CHECK", State.SPCJBox.Checked() ? "1" : "0"},
                    {"SPTITLECJ", "DEFFIELD", State.HHEdit.Text()}});
}

void TWebCJForm::FormShow() {
  for (TButtonState* item : State.ToolbarItems()) item->SetVisible(true);
  State.PageControl1.SetVisible(true);
}

void TWebCJForm::FormClose() {
  // A second close does nothing.
  if (closed_) return;
  closed_ = true;
  WriteSettings();
  State.PageSnapshotIds.clear();
  State.PageMerchantCodes.clear();
  WebB1.Stop();
  WebB2.Stop();
  PageWait.Stop();  // the loaded flags and the stop flag: running waits end
  if (State.OnHide) State.OnHide();
  // While an operation runs, Release waits for that operation's TOperation destructor.
  if (running_ == 0) Release();
}

void TWebCJForm::Release() {
  // Release acts only once, whether it is called by FormClose or by the last TOperation.
  if (released_) return;
  released_ = true;
  if (dm_.Windows().WebCJForm == &State) dm_.Windows().WebCJForm = nullptr;
  if (OnRelease) OnRelease();
}

void TWebCJForm::PreTBItemClick() {
  try {
    ActiveBrowser().GoBack();
  } catch (const EBrowserError&) {
  }
}

void TWebCJForm::NextTBItemClick() {
  try {
    ActiveBrowser().GoForward();
  } catch (const EBrowserError&) {
  }
}

void TWebCJForm::RefTBItemClick() { ActiveBrowser().Refresh(); }

void TWebCJForm::MaxTBItemClick() {
  // Each click toggles between maximized and restored, and the caption follows the new state.
  State.Maximized = !State.Maximized;
  State.MaxTBItem.SetCaption(State.Maximized ? kRestoreCaption : kMaximizeCaption);
  if (State.OnMaximize) State.OnMaximize(State.Maximized);
}

void TWebCJForm::CloseTBItemClick() { State.SetModalResult(mrCancel); }

void TWebCJForm::ViewDataItemClick() {
  if (dm_.Program().ProChangeToDataForm) dm_.Program().ProChangeToDataForm();
}

void TWebCJForm::ReadSellerNick() {
  TWebBrowser& browser = ActiveBrowser();
  // The address sits between the QMVRRALLWEBS and QMVRRALLWEBE markers, followed by the seller-nav
  // and site-nav HTML. Either part is empty when missing.
  const std::string text = TDataModule1::ZLHTMLStr("QMVRRALLWEBS" + browser.LocationURL() + "QMVRRALLWEBE" +
                                                       InnerOrEmpty(browser, "seller-nav") + " and " +
                                                       InnerOrEmpty(browser, "site-nav"),
                                                   false);
  // Upper-case nick anchors mark the IE8 variant, otherwise IE9. The sold-items batch chooses its
  // list markup from this value.
  dm_.Program().IEHtmlVer = TDataModule1::MatBool(text, kUpperCaseNavPattern, 0) ? "IE8" : "IE9";
  State.SellerNick = TDataModule1::getwebuser_tb(text);
}

void TWebCJForm::DownDDItemClick() {
  TOperation running(*this);
  ReadSellerNick();
  // Without a nick, neither the download form nor the shipping form opens.
  if (State.SellerNick.empty()) {
    ShowMsg(kNoSellerMessage);
    return;
  }
  if (WebCJHooks().ShowDownDDForm) WebCJHooks().ShowDownDDForm(*this);
}

void TWebCJForm::FHTBItemClick() {
  TOperation running(*this);
  State.PageControl1.SetPageIndex(3);
  // Shipping needs a page on the marketplace domain.
  if (!MarketHosts().UrlOnHost(TMarketRole::MarketDomain, ActiveBrowser().LocationURL())) {
    ShowMsg(kNotMarketPageMessage);
    return;
  }
  ReadSellerNick();
  if (State.SellerNick.empty()) {
    ShowMsg(kNoSellerMessage);
    return;
  }
  if (WebCJHooks().ShowSelFHForm) WebCJHooks().ShowSelFHForm(*this);
}

void TWebCJForm::CJTBItemClick() {
  TOperation running(*this);
  RunBatchCollection(*this);
}

void TWebCJForm::CJSPTBItemClick() {
  TOperation running(*this);
  RunTitleCollection(*this);
}

void TWebCJForm::CB1Click() {
  // Following the pages of the seller's own search may walk the whole history.
  if (State.CB1.Checked() && State.CJBox.ItemIndex() == 1) ShowMsg(kSearchWarning);
}

bool TWebCJForm::OnLoginPage(TWebBrowser& browser, bool distributor) const {
  return MarketHosts().UrlOnHost(distributor ? TMarketRole::DistributorLogin : TMarketRole::Login,
                                 browser.LocationURL());
}

void TWebCJForm::AutoTaoBao(const std::string& user, const std::string& password) {
  TOperation running(*this);
  const TMarketHosts& hosts = MarketHosts();
  // The login address redirects to the sold-items list on the trade host.
  const std::string url = hosts.Url(TMarketRole::Login, "/member/login.jhtml?enup=false&ssl=false&redirectURL=") +
                          hosts.Url(TMarketRole::Trade, kSoldItemsPath);
  if (!PageWait.NavigateAndWait(WebB1, url)) return;
  // The password goes only into the marketplace's own login page.
  if (!OnLoginPage(WebB1, false)) return;
  // The username field is cleared first and then set.
  SetLoginField(WebB1, "TPL_username", "");
  SetLoginField(WebB1, "TPL_username", user);
  SetLoginField(WebB1, "TPL_password", password);
  PageWait.ClearLoaded(WebB1);
  if (WebB1.ClickById("J_SubmitStatic") == 0) throw EBrowserError("登录页面上没有 J_SubmitStatic");
  if (!PageWait.WaitLoaded(WebB1)) return;
  // Only a page that is still the login page after submitting gets the password in TPL_password_1.
  // A page that has left the login page ends the login here.
  if (!OnLoginPage(WebB1, false)) return;
  WebB1.SetValueById("TPL_password_1", password);
}

void TWebCJForm::AutoTaoBao2(const std::string& user, const std::string& password) {
  TOperation running(*this);
  const TMarketHosts& hosts = MarketHosts();
  const std::string url = hosts.Url(TMarketRole::DistributorLogin, "/member/login.jhtml?ssl=false&redirectURL=") +
                          hosts.Url(TMarketRole::Distributor, kSupplierOrdersPath);
  if (!PageWait.NavigateAndWait(WebB1, url)) return;
  std::string page;
  // Each round re-reads the body and clicks J_OtherAccountV while it is present. A click on
  // J_Quick2Static, a body read that throws, or the end of the rounds ends the loop. There is a
  // 200 ms pause between rounds.
  for (int round = 0; round < kDistributorLoginRounds; ++round) {
    try {
      page = WebB1.BodyOuterHTML();
    } catch (const EBrowserError&) {
      break;
    }
    if (page.find("J_OtherAccountV") != std::string::npos) WebB1.ClickById("J_OtherAccountV");
    if (page.find("J_Quick2Static") != std::string::npos) {
      WebB1.ClickById("J_Quick2Static");
      break;
    }
    TDataModule1::QmvWaitTime(200);
    if (PageWait.Stopped()) return;
  }
  if (PageWait.Stopped()) return;
  dm_.WriteLogFile("WLogin2", page);
  if (!OnLoginPage(WebB1, true)) return;
  SetLoginField(WebB1, "TPL_username", "");
  SetLoginField(WebB1, "TPL_username", user);
  // The page's own password edits (at most two) take the typed password.
  WebB1.FillPasswordFields(password, 2);
  SetLoginField(WebB1, "TPL_password", password);
  PageWait.ClearLoaded(WebB1);
  // The login is submitted by clicking the first button element on the page.
  WebB1.ClickElement("button", 0);
  PageWait.WaitLoaded(WebB1);
}

}  // namespace quillo
