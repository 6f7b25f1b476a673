// "批量采集": every shippable order of the sold-items list (detail pages in
// the hidden browser) or every purchase order of the distributor list
// (detail pages fetched directly) through the collection engine, completed
// with what the list shows beside the order, page after page.
#include "integration/browser/WebCJBatch.h"

#include <algorithm>
#include <optional>

#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/text/RegexQuote.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/browser/DistributorList.h"
#include "integration/browser/MarketGet.h"
#include "integration/browser/OrderMarks.h"
#include "integration/browser/SoldItemsList.h"
#include "integration/browser/WebCJForm.h"
#include "integration/collection/PageCapture.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// The sold-items query for paid orders on the wait-send tab. SoldItems goes here only when CJBox
// item 0 is chosen; any other choice keeps the list the seller is already showing.
constexpr const char* kWaitSendQuery =
    "/trade/itemlist/list_sold_items.htm?action=itemlist/SoldQueryAction&event_submit_do_query=1&auctionStatus=PAID"
    "&tabCode=waitSend";
constexpr const char* kDetailPath = "/trade/detail/trade_item_detail.htm?bizOrderId=";
constexpr const char* kPurchaseDetailPath = "/supplier/order/order_detail.htm?orderId=";
// This is the pause between two reads of the page number in WaitForPage. kDetailGetMs is the time
// limit given to MarketGet for each purchase detail.
constexpr uint32_t kPageNumberPauseMs = 500;
constexpr int kDetailGetMs = 6000;

// The path of an address, lower case, without query and fragment.
std::string PathOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  url.remove_prefix(scheme + 3);
  const std::size_t slash = url.find('/');
  if (slash == std::string_view::npos) return "/";
  url.remove_prefix(slash);
  std::string path(url.substr(0, url.find_first_of("?#")));
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

// The match is linear and exact; no trimming or case folding is done.
bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// How a wait of the run ended.
enum class TWaitEnd { Loaded, Stopped, TimedOut };

// One "批量采集" run on the form's browsers.
class TBatchCollection {
 public:
  // The run keeps references only. The form, its data module, the host table and the main form
  // must outlive the run.
  explicit TBatchCollection(TWebCJForm& form)
      : form_(form), dm_(form.DataModule()), hosts_(MarketHosts()), main_(dm_.MainForm()) {}

  void SoldItems();
  void Distributor();

 private:
  // ---- waits: each ends at the window's stop flag and at the page-load limit ----
  TWaitEnd Ended(bool loaded) const {
    if (loaded) return TWaitEnd::Loaded;
    return form_.PageWait.Stopped() ? TWaitEnd::Stopped : TWaitEnd::TimedOut;
  }
  TWaitEnd Navigate(TWebBrowser& browser, const std::string& url) {
    return Ended(form_.PageWait.NavigateAndWait(browser, url));
  }
  // The stop flag is checked before any script runs. The loaded flag is cleared before the script,
  // so the wait sees only the load the script starts and not an earlier one.
  TWaitEnd RunScriptAndWait(TWebBrowser& browser, const std::string& script) {
    if (form_.PageWait.Stopped()) return TWaitEnd::Stopped;
    form_.PageWait.ClearLoaded(browser);
    try {
      browser.RunPageScript(script);
    } catch (const EBrowserError&) {
      // the page's own script failed; the wait below ends at the limit
    }
    return Ended(form_.PageWait.WaitLoaded(browser));
  }
  // A time-out ends the run with its message; a stop ends it silently.
  static void Report(TWaitEnd end) {
    Progress().HideProgress();
    if (end == TWaitEnd::TimedOut) ShowMsg(kPageTimeoutMessage);
  }
  // Either the progress window's stop button or the form's stop flag counts as a stop.
  bool StopPressed() const { return Progress().ProgressStopped() || form_.PageWait.Stopped(); }

  // ---- the sold-items list ----
  std::string ListText(TWebBrowser& browser, std::string_view waitPattern) const {
    // The source is read with the given wait pattern. It is joined with the current address in the
    // page-dump form that the readers expect.
    return ComposePageDump(browser.LocationURL(), dm_.GetWebSource(browser, waitPattern, ""));
  }
  TSoldItemsPageState ReadPageState();
  TWaitEnd WaitForPage(int expected, TSoldItemsPageState& state);
  bool ClickNextPage(const std::string& page);
  // false: the run ends (stopped, busy page, time-out), already reported.
  bool CollectOrder(const TSoldItemsPage& lists, std::size_t index);
  bool SolveCaptcha(const std::string& id);
  std::string HiddenSource();

  // ---- orders into the form ----
  // colour: set when the list had a flag number for the order.
  void CompleteOrder(const std::string& nick, const std::optional<std::string>& colour, const std::string& state);

  TWebCJForm& form_;
  TDataModule1& dm_;
  const TMarketHosts& hosts_;
  TMainFormState& main_;
  TListMarkup markup_ = TListMarkup::IE9;
  std::string pageTitle_;  // of the progress window while a page runs
  int successes_ = 0;
  int failures_ = 0;
};

// ---------------------------------------------------------------------------
// Sold-items batch

TSoldItemsPageState TBatchCollection::ReadPageState() {
  TWebBrowser& browser = form_.ActiveBrowser();
  const std::string url = browser.LocationURL();
  if (!IsSoldItemsAddress(url, hosts_)) {
    dm_.WriteLogFile("GetSearDDPage2", url);
    return {};
  }
  return ReadSoldItemsPageState(ZLHTMLStr(dm_.GetWebSource(browser, "", ""), false));
}

// This polls by re-reading the whole list source until the shown page number reaches expected. For
// example, with expected 3 and the state on page 2, it reads every 500 ms until page 3 shows. A
// state already at or past expected returns Loaded without any read.
TWaitEnd TBatchCollection::WaitForPage(int expected, TSoldItemsPageState& state) {
  const uint32_t start = GetTickCount();
  while (state.Page < expected) {
    state = ReadPageState();
    if (state.Page >= expected) break;
    if (form_.PageWait.Stopped()) return TWaitEnd::Stopped;
    if (TicksSince(start, GetTickCount()) > form_.PageWait.LoadLimitMs) return TWaitEnd::TimedOut;
    TDataModule1::QmvWaitTime(kPageNumberPauseMs);
  }
  return TWaitEnd::Loaded;
}

// This returns false when the page has no next-page button class or the script throws. SoldItems
// then treats the page as the last one.
bool TBatchCollection::ClickNextPage(const std::string& page) {
  const std::optional<std::string> cls = NextPageButtonClass(page);
  if (!cls) return false;
  // Every element of the button's class is clicked; the class is page text,
  // so it enters the script as a quoted string.
  std::string quoted = "\"";
  // Quotes and backslashes get a backslash, and control characters are dropped. For example, the
  // class a"b enters the script as "a\"b".
  for (unsigned char ch : *cls) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    if (ch < 0x20) continue;
    quoted += static_cast<char>(ch);
  }
  quoted += "\"";
  try {
    form_.ActiveBrowser().RunPageScript("Array.prototype.forEach.call(document.getElementsByClassName(" + quoted +
                                        "), function (e) { e.click(); });");
  } catch (const EBrowserError&) {
    return false;
  }
  return true;
}

// This gives an empty text when the hidden browser has no document or reading it throws.
std::string TBatchCollection::HiddenSource() {
  try {
    return form_.TempWebB.HasDocument() ? form_.TempWebB.BodyOuterHTML() : std::string();
  } catch (const EBrowserError&) {
    return {};
  }
}

// The seller solves the captcha in the hidden browser. The loop repeats as long as isneedyzm still
// reports 1 for that page.
bool TBatchCollection::SolveCaptcha(const std::string& id) {
  dm_.WriteLogFile("NeedYZ", id + "needyz");
  if (form_.State.OnBringToFront) form_.State.OnBringToFront(0);
  Progress().HideProgress();
  // On every return, the browser that was active before the call to OnBringToFront(0) is made
  // active again.
  ScopeExit back([this] { form_.SetActiveBrowser(form_.State.ActiveBrowser); });
  const TWebCJFormState::TBounds& b = form_.State.Bounds;
  while (TDataModule1::isneedyzm(ComposePageDump(form_.TempWebB.LocationURL(), HiddenSource())) == 1) {
    TProgressWindow window{kCaptchaTitle, kCaptchaNote, 100, true};
    window.Alert = true;
    // The alert is centred on the browser window, 100 px below its top. For example, Left 0 and
    // Width 1000 give Left = (1000 - 316) / 2 = 342.
    window.Left = b.Left + (b.Width - kCaptchaWindowWidth) / 2;
    window.Top = b.Top + 100;
    Progress().ShowProgress(window);
    // The seller types the code and submits: the hidden browser loads anew.
    form_.PageWait.ClearLoaded(form_.TempWebB);
    const uint32_t start = GetTickCount();
    while (!form_.PageWait.Loaded(form_.TempWebB)) {
      // A stop ends the run silently. A time-out ends it through Report with its message.
      if (StopPressed()) {
        Progress().HideProgress();
        return false;
      }
      if (TicksSince(start, GetTickCount()) > form_.PageWait.LoadLimitMs) {
        Report(TWaitEnd::TimedOut);
        return false;
      }
      ProcessMessages();
    }
    Progress().HideProgress();
    if (form_.PageWait.Stopped()) return false;
  }
  // The page's progress window was hidden for the captcha, so it is shown again with the page
  // title and this order's prompt.
  Progress().ShowProgress({pageTitle_, OrderProgressPrompt(id), 100, true});
  return true;
}

// The edits are made between CZFHInfo("SHOW") and CZFHInfo("MODI"). An empty state leaves ZTEdit
// as it is, and a missing colour leaves BZCOLOREdit as it is.
void TBatchCollection::CompleteOrder(const std::string& nick, const std::optional<std::string>& colour,
                                     const std::string& state) {
  dm_.CZFHInfo("SHOW");
  // When IECCB12 is checked, the memo is split into a service name and the remaining memo, using
  // the trimmed KFA and KFB edits.
  if (main_.IECCB12.Checked()) {
    const TServiceName split =
        SplitServiceName(main_.OrderMemoEdit.Text(), Trim(main_.KFAEdit.Text()), Trim(main_.KFBEdit.Text()));
    main_.KFNAMEEdit.SetText(split.Name);
    main_.OrderMemoEdit.SetText(split.Memo);
  }
  main_.WEBUSEREdit.SetText(nick);
  if (colour) main_.BZCOLOREdit.SetText(*colour);
  if (!state.empty()) main_.ZTEdit.SetText(state);
  dm_.CZFHInfo("MODI");
}

bool TBatchCollection::CollectOrder(const TSoldItemsPage& lists, std::size_t index) {
  const std::string id = Trim(lists.OrderIds[index]);
  Progress().SetProgressPrompt(OrderProgressPrompt(id));
  if (StopPressed()) {
    Progress().HideProgress();
    return false;
  }
  TWebBrowser& hidden = form_.TempWebB;
  // Mall lists open their details on the mall trade host, and the others on the trade host.
  const TMarketRole host = lists.Mall ? TMarketRole::MallTrade : TMarketRole::Trade;
  if (const TWaitEnd end = Navigate(hidden, hosts_.Url(host, kDetailPath + PercentEncoded(id)));
      end != TWaitEnd::Loaded) {
    Report(end);
    return false;
  }
  const std::string loaded = HiddenSource();
  if (loaded.empty()) hidden.Navigate(hosts_.Url(TMarketRole::MarketDomain, "/"));
  // A result of 1 waits for the seller to solve the captcha. A result of 2 ends the run with the
  // busy-page message. Any other result goes on.
  switch (TDataModule1::isneedyzm(ComposePageDump(hidden.LocationURL(), loaded))) {
    case 1:
      if (!SolveCaptcha(id)) return false;
      break;
    case 2:
      Progress().HideProgress();
      ShowMsg(kBusyPageMessage);
      return false;
    default: break;
  }

  // The source is read with "说两句" as the wait pattern. An empty source counts as one failure.
  const std::string source = dm_.GetWebSource(hidden, "说两句", id);
  if (source.empty()) {
    ++failures_;
  } else {
    // The capture class depends on whether the order id is followed by a quote and a tag closed by
    // an upper-case </SPAN>.
    const bool upperCase = MatBool(source, QuoteRegExMetaChars(id) + "\".*?>.*?</SPAN>", preSingleLine);
    const std::string capture = ComposeCapture(upperCase ? kCaptureW.pageClass : kCaptureE.pageClass,
                                               hidden.LocationURL(), source);
    if (dm_.GetHtml(true, capture, true, "")) {
      std::string state;
      // Refund is set after cash on delivery, so an id in both lists gets "退款中" when neither CB2
      // nor CB3 is checked. A checked box skips its own state.
      if (!form_.State.CB2.Checked() && Contains(lists.CashOnDeliveryIds, id)) state = "货到付款";
      if (!form_.State.CB3.Checked() && Contains(lists.RefundIds, id)) state = "退款中";
      std::optional<std::string> colour;
      // The colour is set only when the list had a flag number at this order's index.
      if (index < lists.FlagNumbers.size()) colour = FlagColour(lists.FlagNumbers[index], TFlagSource::SoldItems);
      CompleteOrder(form_.State.SellerNick, colour, state);
      ++successes_;
    } else {
      ++failures_;
      dm_.WriteLogFile("NoXM", capture);
    }
  }
  // The division happens first. With 3 orders the bar reads 33, 66, then 99. With 7 orders it ends
  // at 14 × 7 = 98. With more than 100 orders, 100 / size is 0 and the bar stays at 0.
  Progress().UpdateProgress(100 / static_cast<int>(lists.OrderIds.size()) * static_cast<int>(index + 1));
  if (StopPressed()) {
    Progress().HideProgress();
    return false;
  }
  return true;
}

// For every page, the list is read, each order's detail is collected in the hidden browser, and
// the next page is clicked in the visible browser when there is one. The loop goes on until the
// last page or a stop.
void TBatchCollection::SoldItems() {
  form_.State.PageControl1.SetPageIndex(0);
  TWebBrowser& list = form_.ActiveBrowser();
  if (form_.State.CJBox.ItemIndex() == 0) {
    if (const TWaitEnd end = Navigate(list, hosts_.Url(TMarketRole::Trade, kWaitSendQuery)); end != TWaitEnd::Loaded) {
      Report(end);
      return;
    }
  }
  // ReadSellerNick sets IEHtmlVer, so it must run before the list markup is chosen from it.
  form_.ReadSellerNick();
  markup_ = ListMarkupOf(dm_.Program().IEHtmlVer);
  dm_.WriteLogFile("OrderList", ListText(list, "关于"));

  TSoldItemsPageState state = ReadPageState();
  // The page number starts at the one shown, so the first WaitForPage returns at once.
  int expected = state.Page;
  // The seller may keep the run on the page shown.
  const bool followPages = form_.State.CB1.Checked();
  while (!form_.PageWait.Stopped()) {
    if (const TWaitEnd end = WaitForPage(expected, state); end != TWaitEnd::Loaded) {
      Report(end);
      return;
    }
    pageTitle_ = SoldItemsProgressTitle(state.Page);
    Progress().ShowProgress({pageTitle_, "", 100, true});
    const std::string page = ZLHTMLStr(ListText(list, "关于"), false);
    TSoldItemsPage lists = ReadSoldItemsPage(page, markup_, hosts_);
    LeaveOutOrders(lists, form_.State.CB2.Checked(), form_.State.CB3.Checked());
    // The ids and merchant codes of every page are appended to the form's state.
    // RunBatchCollection clears them before each run.
    auto& ids = form_.State.PageSnapshotIds;
    auto& codes = form_.State.PageMerchantCodes;
    ids.insert(ids.end(), lists.SnapshotIds.begin(), lists.SnapshotIds.end());
    codes.insert(codes.end(), lists.MerchantCodes.begin(), lists.MerchantCodes.end());

    // The next page is clicked before this page's orders are collected. Their ids were already
    // read from the list browser, and details load only in the hidden browser. The next pass then
    // waits for the new page number.
    bool hasNext = state.HasNext && followPages;
    if (hasNext) {
      ++expected;
      hasNext = ClickNextPage(page);
    }
    for (std::size_t i = 0; i < lists.OrderIds.size(); ++i)
      if (!CollectOrder(lists, i)) return;
    Progress().HideProgress();
    // The done message comes only after the last page, or after a page whose next-button click
    // failed.
    if (!hasNext) {
      dm_.CZFHInfo("SHOW");
      ShowMsg(BatchDoneMessage(successes_, failures_));
      return;
    }
  }
  // This is reached only when the stop flag is set at the top of the loop.
  Progress().HideProgress();
}

// ---------------------------------------------------------------------------
// Distributor batch

void TBatchCollection::Distributor() {
  form_.State.PageControl1.SetPageIndex(1);
  TWebBrowser& list = form_.ActiveBrowser();
  // CJFXBox items 0 and 1 run these tab scripts. Any other item collects the tab that is already
  // shown.
  static constexpr const char* kTabs[] = {"changeTab(3)", "changeTab(5)"};
  if (const int tab = form_.State.CJFXBox.ItemIndex(); tab == 0 || tab == 1) {
    if (const TWaitEnd end = RunScriptAndWait(list, kTabs[tab]); end != TWaitEnd::Loaded) {
      Report(end);
      return;
    }
  }
  std::string page = ListText(list, "阿里");
  dm_.WriteLogFile("FXOrderList", page);
  page = ZLHTMLStr(page, false);
  TDistributorPages pages = ReadDistributorPages(page);
  // The nick is read once, from the first page, and is used for every order.
  const std::string nick = DistributorNick(page);

  int count = 0;
  // The loop ends when Next is set equal to Current. A first page whose two numbers are already
  // equal collects nothing and reports 0.
  while (pages.Current != pages.Next) {
    Progress().ShowProgress({DistributorProgressTitle(pages.Current), "", 100, true});
    page = ZLHTMLStr(ListText(list, "阿里"), false);
    const TDistributorPage lists = ReadDistributorPage(page);
    for (std::size_t i = 0; i < lists.OrderIds.size(); ++i) {
      // An order without a display number still gets a prompt, with an empty number.
      const std::string number = i < lists.DisplayNumbers.size() ? lists.DisplayNumbers[i] : "";
      Progress().SetProgressPrompt(OrderProgressPrompt(number));
      const std::string url =
          hosts_.Url(TMarketRole::Distributor, kPurchaseDetailPath + PercentEncoded(Trim(lists.OrderIds[i])));
      const std::string reply = MarketGet(url, kDetailGetMs);
      // An order is stored only when the reply is non-empty, contains "分销商" and is accepted by
      // GetHtml.
      if (!reply.empty() && reply.find("分销商") != std::string::npos &&
          dm_.GetHtml(true, ComposeCapture(kCaptureD.pageClass, url, ZLHTMLStr(reply, true)), false, "")) {
        const std::string icon = i < lists.MemoIcons.size() ? lists.MemoIcons[i] : "";
        dm_.CZFHInfo("SHOW");
        main_.WEBUSEREdit.SetText(nick);
        main_.BZCOLOREdit.SetText(FlagColour(icon, TFlagSource::Distributor));
        dm_.CZFHInfo("MODI");
      }
      // Every order is counted, stored or not, and the done message reports this count with 0
      // failures.
      ++count;
      Progress().UpdateProgress(100 / static_cast<int>(lists.OrderIds.size()) * static_cast<int>(i + 1));
      if (StopPressed()) {
        Progress().HideProgress();
        return;
      }
    }
    // The run turns to the next page only when there is one and CB1FX is checked. Otherwise Next
    // becomes Current, which ends the loop.
    if (pages.Next > 0 && form_.State.CB1FX.Checked()) {
      Progress().SetProgressTitle(TurningToPageTitle(pages.Next));
      if (const TWaitEnd end = RunScriptAndWait(list, "gotoPages.call(this," + std::to_string(pages.Next) + ")");
          end != TWaitEnd::Loaded) {
        Report(end);
        return;
      }
      const int shown = pages.Current;
      // The page numbers are read again after the turn, from the list as it now shows.
      pages = ReadDistributorPages(ZLHTMLStr(ListText(list, "阿里"), false));
      // A turn that leaves the page where it was would walk it forever.
      if (pages.Current == shown) pages.Next = pages.Current;
    } else {
      pages.Next = pages.Current;
    }
    Progress().HideProgress();
  }
  Progress().HideProgress();
  dm_.CZFHInfo("SHOW");
  ShowMsg(BatchDoneMessage(count, 0));
}

}  // namespace

std::string SoldItemsProgressTitle(int page) { return "正在采集淘宝订单--第" + std::to_string(page) + "页"; }
std::string DistributorProgressTitle(int page) { return "正在采集供销平台订单--第" + std::to_string(page) + "页"; }
std::string TitlesProgressTitle(int page, int last) {
  return "正在采集出售中的宝贝标题--第" + std::to_string(page) + "页/共" + std::to_string(last) + "页";
}
std::string TurningToPageTitle(int page) { return "正在连接至第" + std::to_string(page) + "页..."; }
std::string OrderProgressPrompt(std::string_view number) { return "订单编号:" + std::string(number) + " 请稍侯...."; }

std::string BatchDoneMessage(int successes, int failures) {
  std::string text = "批量数据采集完毕,共采集" + std::to_string(successes) + "条数据";
  if (failures > 0) text += ", 失败" + std::to_string(failures) + "条";
  return text;
}

std::string TitlesDoneMessage(int items) { return "批量采集宝贝标题完毕,共采集" + std::to_string(items) + "条宝贝标题"; }

// The host must be the trade or mall-trade host, and the lower-cased path without query or
// fragment must equal kSoldItemsPath.
bool IsSoldItemsAddress(std::string_view url, const TMarketHosts& hosts) {
  return (hosts.UrlOnHost(TMarketRole::Trade, url) || hosts.UrlOnHost(TMarketRole::MallTrade, url)) &&
         PathOf(url) == kSoldItemsPath;
}

bool IsSupplierOrdersAddress(std::string_view url, const TMarketHosts& hosts) {
  return hosts.UrlOnHost(TMarketRole::Distributor, url) && PathOf(url) == kSupplierOrdersPath;
}

bool IsItemsOnSaleAddress(std::string_view url, const TMarketHosts& hosts) {
  const std::string path = PathOf(url);
  return hosts.UrlOnHost(TMarketRole::Seller, url) &&
         (path == "/auction/merchandise/auction_list.htm" || path == "/auction/goods/goods_on_sale.htm");
}

// No host is checked. The path must match, and the whole address must contain "isSellLink=02"
// exactly as written.
bool IsThirdMarketSellingAddress(std::string_view url) {
  return PathOf(url) == "/cgi-bin/mypaipai/selling" && url.find("isSellLink=02") != std::string_view::npos;
}

// The question is asked before anything is cleared. The run mark is held for the whole run. The
// active browser's address alone chooses between the two batches.
void RunBatchCollection(TWebCJForm& form) {
  if (!AskOK(kBatchQuestion)) return;
  form.State.PageSnapshotIds.clear();
  form.State.PageMerchantCodes.clear();
  const std::string url = form.ActiveBrowser().LocationURL();
  TDataModule1::TBatchRunMark running(form.DataModule());
  TBatchCollection run(form);
  if (IsSoldItemsAddress(url, MarketHosts())) {
    run.SoldItems();
  } else if (IsSupplierOrdersAddress(url, MarketHosts())) {
    run.Distributor();
  } else {
    ShowMsg(kNotBatchPageMessage);
  }
}

}  // namespace quillo
