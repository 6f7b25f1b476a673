/*
 * Drives the paid-order download window. A run loads the sold-items list in DownWeb and reads each
 * page's order lists. It fetches each order's consign page with a plain GET and passes it to the
 * data module's GetHtml, which fills and saves the main order form. It then clicks the next-page
 * button and waits for the page number to rise. Failed orders are kept as "@@"-joined retry lines
 * for the retry button; running_ and retrying_ keep the two loops apart, closeAfterRun_ defers a
 * close until either ends, and priming_ makes an order first visit its consign page in DownYZWeb.
 */
#include "integration/browser/DownDD.h"

#include <algorithm>
#include <map>

#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/state/WebCJFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/browser/MarketGet.h"
#include "integration/browser/OrderMarks.h"
#include "integration/browser/WebCJForm.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"
#include "platform/text/DateTime.h"
#include "platform/files/IniFiles.h"
#include "platform/text/IntegerText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr int kConsignGetMs = 6000;
constexpr int kRetryGetMs = 10000;
constexpr uint32_t kCaptchaWaitMs = 10000;
constexpr uint32_t kPagePollMs = 500;
constexpr const char* kConsignMark = "选择物流服务";
constexpr const char* kMemoTip = "(?<=tip\":\").*(?=\"})";
constexpr const char* kNoMemo = "暂时没有标记信息";

// A browser error, such as a missing element, gives an empty text, so the navigation string below
// is still built when the page lacks one of its bars.
std::string InnerOrEmpty(TWebBrowser& browser, const std::string& id) {
  try {
    return browser.ElementInnerHTML(id);
  } catch (const EBrowserError&) {
    return {};
  }
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Only ASCII letters are lowered; the bytes of multibyte text pass unchanged.
std::string ToLower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// The path of an address, without its query.
std::string UrlPath(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return "/";
  const std::size_t end = url.find_first_of("?#", slash);
  return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that itself contains what is not
  // replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::string UrlHostPart(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const std::size_t start = scheme + 3;
  return url.substr(start, url.find_first_of("/?#:", start) - start);
}

}  // namespace

TDownDDForm::TDownDDForm(TDataModule1& dm, TDownDDFormState& state, TWebCJFormState& webCJ, TWebBrowser& downWeb,
                         TWebBrowser& downYZWeb)
    : State(state), DownWeb(downWeb), DownYZWeb(downYZWeb), dm_(dm), webCJ_(webCJ) {
  // A max of zero or less shows an empty bar on a 0..100 scale instead of a zero-sized range.
  auto progress = [this](int value, int max) {
    State.ProgressBar1.SetMax(max > 0 ? max : 100);
    State.ProgressBar1.SetPosition(max > 0 ? value : 0);
  };
  PageWait.Attach(DownWeb, progress);
  PageWait.Attach(DownYZWeb, progress);
  // Neither browser opens another window.
  DownWeb.OnNewWindow = [](const std::string&) -> TWebBrowser* { return nullptr; };
  DownYZWeb.OnNewWindow = [](const std::string&) -> TWebBrowser* { return nullptr; };
  State.SetOnClick("AutoBitBtn", [this] { AutoBitBtnClick(); });
  State.SetOnClick("ReDownBtn", [this] { ReDownBtnClick(); });
  State.SetOnClick("SearShowBtn", [this] { SearShowBtnClick(); });
  State.SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  State.OnFormShow = [this] { FormShow(); };
  State.OnFormClose = [this] { FormClose(); };
  // Registers this window state with the data module; the destructor clears the entry only while
  // it still points here.
  dm_.Windows().DownDDForm = &State;
}

TDownDDForm::~TDownDDForm() {
  // These callbacks capture this, so they are removed before the object goes.
  for (TWebBrowser* browser : {&DownWeb, &DownYZWeb}) {
    browser->OnProgressChange = nullptr;
    browser->OnNewWindow = nullptr;
  }
  State.OnFormShow = nullptr;
  State.OnFormClose = nullptr;
  if (dm_.Windows().DownDDForm == &State) dm_.Windows().DownDDForm = nullptr;
}

std::string TDownDDForm::ConsignUrl(const std::string& id) {
  return MarketHosts().Url(TMarketRole::Logistics, "/user/consign.htm?trade_id=" + PercentEncoded(id));
}

std::string TDownDDForm::MemoUrl(const std::string& id) {
  return MarketHosts().Url(TMarketRole::Trade,
                           "/trade/json/memoInfo.htm?user_type=seller&_input_charset=utf-8&orderid=" +
                               PercentEncoded(id));
}

void TDownDDForm::FormCreate() {
  // The first order downloaded after creation visits its consign page in DownYZWeb before its GET.
  priming_ = true;
  State.ShowDownWeb(false);
  State.ShowDownYZWeb(false);
}

void TDownDDForm::FormShow() {
  // By default cash-on-delivery orders are downloaded and refunding ones are left out.
  const TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  State.HDFKBox.SetChecked(ini.ReadBool("WEBCJ", "HDFKNOTCJ", false));
  State.TKBox.SetChecked(ini.ReadBool("WEBCJ", "TKNOTCJ", true));
  // DownWeb is marked as not loaded before the list page is requested.
  PageWait.SetLoaded(DownWeb, false);
  State.CurUserLab.SetCaption(webCJ_.SellerNick);
  DownWeb.Navigate(MarketHosts().Url(TMarketRole::Trade, kSoldItemsListPath));
  retry_.clear();
}

bool TDownDDForm::FormCloseQuery() {
  if (!running_ && !retrying_) return true;
  // The run's lists live in its loop: stop it, and close once it has ended.
  closeAfterRun_ = true;
  PageWait.Stop();
  State.AutoBitBtn.SetCaption(kStartCaption);
  return false;
}

void TDownDDForm::FormClose() {
  DownWeb.Stop();
  retry_.clear();
}

void TDownDDForm::CloseBtnClick() {
  if (FormCloseQuery()) State.SetModalResult(mrCancel);
}

void TDownDDForm::SearShowBtnClick() { State.ShowDownWeb(!State.DownWebShown); }

void TDownDDForm::HeaderDblClick() { State.ShowDownYZWeb(!State.DownYZWebShown); }

void TDownDDForm::Log(const std::string& line) { State.CJLogMemo.Lines().Add(line); }

void TDownDDForm::SetRowState(int row, const std::string& state) {
  // Rows outside the list, such as -1 from FindRow, are ignored; sub-item 3 is the download status
  // column.
  if (row >= 0 && row < State.DDListView.Count()) State.DDListView.SetSubItem(row, 3, state);
}

int TDownDDForm::FindRow(const std::string& id) const {
  // Searching from the end finds the newest row when an id appears more than once.
  const auto& items = State.DDListView.Items();
  for (int i = int(items.size()) - 1; i >= 0; --i)
    if (items[std::size_t(i)].Caption == id) return i;
  return -1;
}

void TDownDDForm::ShowOrderProgress(bool orders, int max) {
  if (orders) {
    State.ProgressBar2.SetPosition(0);
    State.ProgressBar2.SetMax(max);
  }
  State.ProgressBar2.SetVisible(orders);
  State.ProgressBar1.SetVisible(!orders);
}

bool TDownDDForm::HaveNextPage(int& pageNumber) {
  pageNumber = 0;
  const std::string url = DownWeb.LocationURL();
  // Only a page on the market domain whose host contains "trade" and whose lower-cased path is the
  // sold-items path counts; any other address is logged and ends the paging.
  const bool soldItems = MarketHosts().UrlOnHost(TMarketRole::MarketDomain, url) &&
                         ToLower(UrlHostPart(url)).find("trade") != std::string::npos &&
                         ToLower(UrlPath(url)) == kSoldItemsPath;
  if (!soldItems) {
    dm_.WriteLogFile("GetSearDDPage1", url);
    return false;
  }
  const std::string page = TDataModule1::ZLHTMLStr(dm_.GetWebSource(DownWeb, "关于", ""), false);
  // Each pattern gives a lower-case tag form and, after &&&, an upper-case one. The active
  // pagination link's text is the page number; a missing or non-numeric text gives 0.
  std::string number = TDataModule1::MatStr(page, "pagination-item-active.*?</a>&&&pagination-item-active.*?</A>",
                                            preSingleLine);
  number = TDataModule1::MatStr(number, "<a.*?</a>&&&<A.*?</A>", preSingleLine);
  number = TDataModule1::MatStr(number, "(?<=>).*(?=</a>)&&&(?<=>).*(?=</A>)", preSingleLine);
  if (number.empty()) number = "0";
  pageNumber = StrToIntDef(Trim(number), 0);
  const std::string pager = TDataModule1::MatStr(
      page, "上一页</button><button.*?下一页</button>&&&上一页</BUTTON><BUTTON.*?下一页</BUTTON>", preSingleLine);
  // The next button counts as enabled only when the span from the previous button to the next one
  // contains no "disabled".
  return !pager.empty() && pager.find("disabled") == std::string::npos;
}

int TDownDDForm::ExecNextPage(const std::string& page) {
  std::vector<std::string> buttons;
  TDataModule1::MatList(page, "<button[^>]*?class=.*?</button>", preSingleLine | preCaseLess, -1, 1, {}, buttons);
  auto classOf = [](const std::string& button) {
    std::string value = TDataModule1::MatStr(button, "(?<=class=)(\"[^\"]*\"|'[^']*'|[^\\s>]*)",
                                             preSingleLine | preCaseLess);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    return value;
  };
  int position = -1;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].find("下一页") != std::string::npos) {
      position = int(i);
      break;
    }
  }
  if (position < 0) return -1;
  // Buttons in the source are matched to live elements by class and order: k counts the buttons
  // with the next button's class that come before it. For example, with button classes "a", "b",
  // "b" and the next button third, k is 1, so the second element of the document with class "b" is
  // clicked.
  const std::string cls = classOf(buttons[std::size_t(position)]);
  int k = 0;
  for (const std::string& button : buttons) {
    if (classOf(button) != cls) continue;
    if (button.find("下一页") != std::string::npos) break;
    ++k;
  }
  // The k-th element of the document with that class, clicked as the
  // index-th of its tag.
  int seen = 0;
  std::map<std::string, int> perTag;
  for (const TBrowserElement& element : DownWeb.Elements("*")) {
    // Every element advances its tag's counter, matching or not, because ClickElement takes the
    // index among all elements of that tag.
    const int tagIndex = perTag[element.Tag]++;
    if (element.ClassName != cls) continue;
    if (seen++ == k) {
      DownWeb.ClickElement(element.Tag, tagIndex);
      break;
    }
  }
  return position;
}

std::string TDownDDForm::CTaobao(const std::string& page, const std::string& consign) {
  // The receiver is the modifyAddress object when present, else address. Each of the five members
  // is taken as a quoted value and joined with full-width commas, and an absent member adds an
  // empty part.
  std::string receiver = TDataModule1::MatStr(consign, "\"modifyAddress\"\\s*:\\s*\\{.*?\\}", preSingleLine);
  if (receiver.empty()) receiver = TDataModule1::MatStr(consign, "\"address\"\\s*:\\s*\\{.*?\\}", preSingleLine);
  std::string text;
  for (const char* member : {"name", "mobilephone", "phone", "addr", "post"}) {
    const std::string value = TDataModule1::MatStr(
        receiver, std::string("(?<=\"") + member + "\":)\\s*\"[^\"]*\"", preSingleLine);
    if (!text.empty()) text += "，";
    text += TDataModule1::RepStr(value, "", "\"", preSingleLine);
  }
  // The text enters the page as text: no quote or angle bracket of it can
  // open an attribute or element.
  text = TDataModule1::RepStr(text, "", "[<>\"']", preSingleLine);
  // Backslashes and dollar signs of the text are escaped so the replacement does not read them as
  // group references. Each data-url attribute of page becomes ">" followed by the text.
  return TDataModule1::RepStr(page, ">" + TDataModule1::RepStr(text, "\\\\$0", "[\\\\$]", 0),
                              "data-url=(\"[^\"]*\"|'[^']*'|[^\\s>]*)", preSingleLine);
}

void TDownDDForm::AutoBitBtnClick() {
  // A click while a run is going, or while the caption reads stop, stops the page waits (which the
  // run's loops check) and returns.
  if (State.AutoBitBtn.Caption() != kStartCaption || running_) {
    State.AutoBitBtn.SetCaption(kStartCaption);
    PageWait.Stop();
    return;
  }
  // A retry in progress blocks a new run.
  if (retrying_) return;
  // Requests posted to the program during the run wait for its end, so they
  // cannot fill the order form between the run's save and its completion.
  TDataModule1::TBatchRunMark runMark(dm_);
  running_ = true;
  // Runs on every return, so running_ is cleared and a deferred close happens however the run
  // ends.
  ScopeExit ended([this] {
    running_ = false;
    if (closeAfterRun_) State.SetModalResult(mrCancel);
  });
  webCJ_.PageSnapshotIds.clear();
  webCJ_.PageMerchantCodes.clear();
  State.AutoBitBtn.SetCaption(kStopCaption);
  PageWait.ClearStop();
  if (State.DownWebShown) State.ShowDownWeb(false);
  State.DDListView.Clear();
  count_ = 0;
  retry_.clear();
  State.ReDownBtn.SetVisible(false);

  // With custom search checked, the page already in DownWeb is the first list page and the default
  // list is not loaded.
  if (!State.CustSearCHK.Checked()) {
    DownWeb.Stop();
    State.ZTLab.SetCaption("正在搜索订单...");
    if (!PageWait.NavigateAndWait(DownWeb, MarketHosts().Url(TMarketRole::Trade, kSoldItemsListPath))) {
      // A stop ends the run here without a message; the load limit with one.
      EndRun(PageWait.Stopped() ? TOrderResult::Stopped : TOrderResult::TimedOut, PageWait.Stopped());
      return;
    }
  }

  const std::string navigation = TDataModule1::ZLHTMLStr(
      "QMVRRALLWEBS" + DownWeb.LocationURL() + "QMVRRALLWEBE" + InnerOrEmpty(DownWeb, "seller-nav") + " and " +
          InnerOrEmpty(DownWeb, "site-nav"),
      false);
  const std::string nick = TDataModule1::getwebuser_tb(navigation);

  // wanted is the page number the loop waits for: it starts at the current page and each next-page
  // click raises it by one. After page 1 and a click, wanted is 2, and the inner loop polls every
  // 500 ms until HaveNextPage reads 2, a stop comes or LoadLimitMs passes; the last ends the run
  // as timed out.
  int pageNumber = 0;
  bool hasNext = HaveNextPage(pageNumber);
  int wanted = pageNumber;
  TOrderResult result = TOrderResult::Done;
  while (!PageWait.Stopped()) {
    const uint32_t waitStart = GetTickCount();
    while (pageNumber < wanted) {
      hasNext = HaveNextPage(pageNumber);
      if (PageWait.Stopped() || pageNumber >= wanted) break;
      if (TicksSince(waitStart, GetTickCount()) > PageWait.LoadLimitMs) {
        result = TOrderResult::TimedOut;
        break;
      }
      TDataModule1::QmvWaitTime(kPagePollMs);
    }
    if (result == TOrderResult::TimedOut) break;

    // The source is read before the next-page click, so the orders below are this page's while
    // DownWeb loads the next one.
    const std::string page = TDataModule1::ZLHTMLStr(dm_.GetWebSource(DownWeb, "关于", ""), false);
    dm_.WriteLogFile("DownPage_List" + std::to_string(pageNumber) + ".txt", page);
    // IE8 selects the upper-case markup patterns.
    TDownDDLists lists = ReadDownDDLists(page, dm_.Program().IEHtmlVer == "IE8");
    std::vector<std::string> log;
    FilterDownDDLists(lists, State.HDFKBox.Checked(), State.TKBox.Checked(), log);
    for (const std::string& line : log) Log(line);

    if (hasNext) {
      ++wanted;
      // When no next button is found, this page is the last one handled.
      if (ExecNextPage(page) == -1) hasNext = false;
    }

    ShowOrderProgress(true, int(lists.Ids.size()));
    for (std::size_t d = 0; d < lists.Ids.size() && result == TOrderResult::Done; ++d) {
      result = DownloadOrder(lists, d, pageNumber, nick);
    }
    ShowOrderProgress(false, 0);
    // A stop or timeout inside an order, or the last page, ends the loop.
    if (result != TOrderResult::Done || !hasNext) break;
  }
  // A stop seen only by the loop condition still reports as stopped.
  if (result == TOrderResult::Done && PageWait.Stopped()) result = TOrderResult::Stopped;
  EndRun(result);
}

void TDownDDForm::EndRun(TOrderResult how, bool silent) {
  // When any order was saved, the shown info is refreshed with "SHOW" before the message.
  if (count_ > 0) dm_.CZFHInfo("SHOW");
  State.ZTLab.SetCaption(kReadyText);
  State.AutoBitBtn.SetCaption(kStartCaption);
  ShowOrderProgress(false, 0);
  State.ProgressBar1.SetPosition(0);
  // silent resets the controls but shows no message.
  if (silent) return;
  const std::string count = std::to_string(count_);
  switch (how) {
    case TOrderResult::Stopped:
      ShowMsg("订单下载被终止,共下载订单数:" + count);
      break;
    case TOrderResult::TimedOut:
      ShowMsg(kLoadTimeoutMessage + count);
      break;
    case TOrderResult::Done:
      // The retry button appears only after a complete run that left failed orders.
      State.ReDownBtn.SetVisible(!retry_.empty());
      ShowMsg("订单下载完成,共下载订单数:" + count);
      break;
  }
}

bool TDownDDForm::PrimeConsignPage(const std::string& id) {
  if (!PageWait.NavigateAndWait(DownYZWeb, ConsignUrl(id))) return false;
  // Only the load matters here; the returned source is not used.
  dm_.GetWebSource(DownYZWeb, "无需物流", "");
  return true;
}

TDownDDForm::TOrderResult TDownDDForm::DownloadOrder(const TDownDDLists& lists, std::size_t d, int pageNumber,
                                                     const std::string& nick) {
  const int i = int(d);
  const std::string& listed = lists.Ids[d];
  // The trimmed id goes into URLs and the row, while the COD and refund lookups below use the
  // listed text as read.
  const std::string id = Trim(listed);
  if (priming_) {
    // A failed priming leaves priming_ set, so the next call tries again.
    if (!PrimeConsignPage(id)) return PageWait.Stopped() ? TOrderResult::Stopped : TOrderResult::TimedOut;
    priming_ = false;
  }
  if (PageWait.Stopped()) return TOrderResult::Stopped;

  State.DDListView.AddItem({false, id,
                            {ListItemOrDefault(lists.DealTimes, i, "---"), ListItemOrDefault(lists.Nicks, i, "---"),
                             ListItemOrDefault(lists.States, i, "---"), "正在下载..."}});
  const int row = State.DDListView.Count() - 1;
  State.DDListView.SetItemIndex(row);
  State.ZTLab.SetCaption("当前第" + std::to_string(pageNumber) + "页订单；正在下载订单：" + id + "...");
  ProcessMessages();

  const std::string url = ConsignUrl(id);
  std::string reply = MarketGet(url, kConsignGetMs);
  // A captcha or busy reply loads the consign page in DownYZWeb and shows it for 10 seconds for
  // the user to answer. Then the GET is repeated once, whatever it returns.
  if (reply.find("安全验证") != std::string::npos || reply.find("系统繁忙") != std::string::npos) {
    if (!PageWait.NavigateAndWait(DownYZWeb, url))
      return PageWait.Stopped() ? TOrderResult::Stopped : TOrderResult::TimedOut;
    State.ZTLab.SetCaption("可能访问过于频繁,请在10秒内输入验证码,并等待...");
    State.ShowDownYZWeb(true);
    TDataModule1::QmvWaitTime(kCaptchaWaitMs);
    State.ShowDownYZWeb(false);
    reply = MarketGet(url, kConsignGetMs);
  }

  const bool cod = Contains(lists.CodIds, listed);
  const bool refund = Contains(lists.RefundIds, listed);
  std::string stateText;
  if (!State.HDFKBox.Checked() && cod) stateText = "货到付款";
  // When an order is both COD and refunding, 退款中 wins because it is set last; this text travels
  // with a retry line.
  if (!State.TKBox.Checked() && refund) stateText = "退款中";

  // Only a reply with the logistics selection mark counts as a consign page. An empty or other
  // reply fails the order and sets priming_.
  if (!reply.empty() && reply.find(kConsignMark) != std::string::npos) {
    // GetHtml receives the URL and the tidied reply between the DOWNALLWEBS/DOWNALLWEBE markers,
    // plus nick, freight and amount as "##"-ended key:value pairs.
    const std::string capture = "DOWNALLWEBS" + url + "DOWNALLWEBE" + TDataModule1::ZLHTMLStr(reply, true);
    const std::string extras = "DWEdit:" + Trim(ListItemOrDefault(lists.Nicks, i, "")) +
                               "##YFEdit:" + Trim(ListItemOrDefault(lists.Freights, i, "")) +
                               "##RealJE:" + Trim(ListItemOrDefault(lists.Amounts, i, "")) + "##";
    // After a successful save, the fields below overwrite the main form's user, date, state and
    // colour before CompleteOrder.
    if (dm_.GetHtml(true, capture, false, extras)) {
      dm_.CZFHInfo("SHOW");
      TMainFormState& main = dm_.MainForm();
      main.WEBUSEREdit.SetText(nick);
      TDateTime dealTime = 0;
      // A deal time that does not parse falls back to now.
      main.OrderDate.SetDateTime(TryStrToDateTime(Trim(ListItemOrDefault(lists.DealTimes, i, "")), dealTime)
                                     ? dealTime
                                     : Now());
      if (!State.HDFKBox.Checked() && cod) main.ZTEdit.SetText("货到付款");
      if (!State.TKBox.Checked() && refund) main.ZTEdit.SetText("退款中");
      // The flag colour is set only when the flag list reaches this index.
      if (d < lists.Flags.size()) main.BZCOLOREdit.SetText(FlagColour(lists.Flags[d], TFlagSource::SoldItems));
      CompleteOrder(id);
      SetRowState(row, "已完成");
      ++count_;
    } else {
      dm_.WriteLogFile("DOWN_ERR02", capture);
      SetRowState(row, "下载失败");
      retry_.push_back(RetryLine(lists, d, stateText));
      Log("失败订单编号:" + id + "  " + listed);
    }
  } else {
    // The next order visits its consign page in the browser first.
    priming_ = true;
    dm_.WriteLogFile("DOWN_ERR01", reply);
    SetRowState(row, "下载失败");
    retry_.push_back(RetryLine(lists, d, stateText));
  }
  // The bar steps for failed and saved orders alike. ProcessMessages keeps the window answering,
  // so a stop click takes effect between orders.
  State.ProgressBar2.StepBy(1);
  ProcessMessages();
  return TOrderResult::Done;
}

void TDownDDForm::CompleteOrder(const std::string& id) {
  TMainFormState& main = dm_.MainForm();
  // With IECCB12 checked, the memo is split into a service name and the remaining memo using the
  // KFA and KFB texts.
  if (main.IECCB12.Checked()) {
    const TServiceName split = SplitServiceName(main.OrderMemoEdit.Text(), Trim(main.KFAEdit.Text()),
                                                Trim(main.KFBEdit.Text()));
    main.KFNAMEEdit.SetText(split.Name);
    main.OrderMemoEdit.SetText(split.Memo);
  }
  const std::string memoReply = MarketGet(MemoUrl(id), kConsignGetMs);
  // The tip is the text between tip":" and "} of the JSON reply, with the no-memo notice removed;
  // a blank tip adds no line.
  std::string tip = TDataModule1::MatStr(memoReply, kMemoTip, preSingleLine);
  tip = ReplaceAll(tip, kNoMemo, "");
  if (!Trim(tip).empty()) main.OrderMemoEdit.Lines().Add(tip);
  dm_.CZFHInfo("MODI");
}

void TDownDDForm::ReDownBtnClick() {
  if (running_ || retrying_) return;
  TDataModule1::TBatchRunMark runMark(dm_);
  retrying_ = true;
  ScopeExit ended([this] {
    retrying_ = false;
    State.ZTLab.SetCaption(kReadyText);
    ShowOrderProgress(false, 0);
    State.ReDownBtn.SetVisible(!retry_.empty());
    if (closeAfterRun_) State.SetModalResult(mrCancel);
  });
  ShowOrderProgress(true, int(retry_.size()));
  // Walking from the end lets a saved line be erased at n without moving lines not yet visited;
  // failed lines stay for the next retry.
  for (std::size_t n = retry_.size(); n-- > 0;) {
    // A close request stops the loop before the next line.
    if (closeAfterRun_) break;
    const TRetryLine line = SplitRetryLine(retry_[n]);
    // A line whose row is gone still downloads; only the row is not updated.
    const int row = FindRow(line.Id);
    if (row >= 0) State.DDListView.SetItemIndex(row);
    State.ZTLab.SetCaption("正在下载订单：" + line.Id + "...");
    const std::string url = ConsignUrl(line.Id);
    const std::string reply = MarketGet(url, kRetryGetMs);
    if (reply.find(kConsignMark) != std::string::npos) {
      const std::string capture = "DOWNALLWEBS" + url + "DOWNALLWEBE" + TDataModule1::ZLHTMLStr(reply, true);
      // Nick and deal time come from the order's row; when the row is gone both are empty, so the
      // date falls back to now.
      const std::string rowNick = row >= 0 ? State.DDListView.SubItem(row, 1) : std::string();
      const std::string extras =
          "DWEdit:" + rowNick + "##YFEdit:" + line.Freight + "##RealJE:" + line.Amount + "##";
      if (dm_.GetHtml(true, capture, false, extras)) {
        dm_.CZFHInfo("SHOW");
        TMainFormState& main = dm_.MainForm();
        // The web user is the caption set from the seller nick when the window was shown.
        main.WEBUSEREdit.SetText(State.CurUserLab.Caption());
        TDateTime dealTime = 0;
        const std::string rowTime = row >= 0 ? Trim(State.DDListView.SubItem(row, 0)) : std::string();
        main.OrderDate.SetDateTime(TryStrToDateTime(rowTime, dealTime) ? dealTime : Now());
        if (!Trim(line.State).empty()) main.ZTEdit.SetText(Trim(line.State));
        main.BZCOLOREdit.SetText(FlagColour(line.Flag, TFlagSource::SoldItems));
        CompleteOrder(line.Id);
        SetRowState(row, "已完成");
        retry_.erase(retry_.begin() + static_cast<std::ptrdiff_t>(n));
      }
    } else {
      // The line stays in retry_ for a later attempt.
      dm_.WriteLogFile("DOWN_ERR02", reply);
    }
    State.ProgressBar2.StepBy(1);
    ProcessMessages();
  }
}

}  // namespace quillo
