// "采集标题": every page of the seller's items on sale into the short-name
// table, optionally with each item's short name from an attribute of its
// item page.
#include <string>

#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/text/RegexQuote.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/browser/MarketGet.h"
#include "integration/browser/WebCJBatch.h"
#include "integration/browser/WebCJForm.h"
#include "integration/collection/PageCapture.h"
#include "integration/collection/ProductTitles.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// Two patterns joined by "&&&": one for an item row in upper-case markup and one in lower-case,
// each running from the description cell to the item's copy-link anchor.
constexpr std::string_view kItemPattern =
    "<TD class=desc>.*?<A title=.*?复制链接</A>&&&<td class=\"desc.*?<a title=.*?复制链接</a>";
// Time limit in milliseconds given to MarketGet for each item page when short names are collected.
constexpr int kItemGetMs = 6000;

// A page variable of the list ("var current_page = 3;"): the number, 0 when
// there is none or it is no number.
int PageVariable(std::string_view page, std::string_view statement, std::string_view value) {
  // The statement is matched first and the value inside it second, then quotes are removed and
  // blanks trimmed, so "var current_page = 3;" gives "3".
  const std::string text = Trim(RemoveAll(MatStr(MatStr(page, statement, 0), value, 0), "\""));
  // At most nine digits keeps stoi inside int range (999999999). A sign, a blank or any other
  // character gives 0 rather than an error.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(text);
}

}  // namespace

// The attribute value of an item page (name escaped, so "." matches only a
// point): the first non-empty of three tries, trimmed.
std::string ItemAttribute(std::string_view itemPage, std::string_view name) {
  // Escaped once here because the name is spliced into all six patterns below.
  const std::string n = QuoteRegExMetaChars(name);
  const TRegExOptions options = preCaseLess | preSingleLine;
  struct TTry {
    std::string outer, inner;
    bool dropBlanks;
  };
  // The tries are a plain list item, a list item whose title attribute repeats the name, and any
  // element whose text starts with the name. Only the first and third drop "&nbsp;".
  const TTry tries[] = {
      {"<li>" + n + ":.*?</li>", "(?<=<li>" + n + ":).*(?=</li>)", true},
      {"<li title=\"" + n + ": " + n + "\">" + n + ":.*?</li>", "(?<=\">" + n + ":).*(?=</li>)", false},
      {"\">" + n + ":.*?</li>", "(?<=\">" + n + ":).*(?=</li>)", true},
  };
  for (const TTry& t : tries) {
    std::string value = MatStr(MatStr(itemPage, t.outer, options), t.inner, options);
    if (t.dropBlanks) value = RemoveAll(value, "&nbsp;");
    value = Trim(value);
    // The first try that leaves text wins; when all three are empty the result is empty.
    if (!value.empty()) return value;
  }
  return {};
}

void RunTitleCollection(TWebCJForm& form) {
  TDataModule1& dm = form.DataModule();
  TWebCJFormState& state = form.State;
  const TMarketHosts& hosts = MarketHosts();
  state.PageControl1.SetPageIndex(2);
  if (!AskOK(kTitlesQuestion)) return;
  TWebBrowser& list = form.ActiveBrowser();
  const std::string url = list.LocationURL();
  // On a third-market selling page the run ends without a message; every other wrong page shows
  // one.
  if (!IsItemsOnSaleAddress(url, hosts)) {
    if (!IsThirdMarketSellingAddress(url)) ShowMsg(kNotTitlesPageMessage);
    return;
  }
  // Held until the function returns, on every return path below.
  TDataModule1::TBatchRunMark running(dm);
  // Each call takes the list browser's current address and source again, so it reads whichever
  // page gotoPage has loaded.
  auto listText = [&] { return ComposePageDump(list.LocationURL(), dm.GetWebSource(list, "关于", "")); };
  std::string page = listText();
  dm.WriteLogFile("SPList", page);
  page = ZLHTMLStr(page, false);
  // A missing or non-numeric variable reads as 0. With both missing, first and last are 0 and the
  // loop makes one pass over the current page without turning.
  const int first = PageVariable(page, "var current_page =.*?;", "(?<=var current_page = ).*(?=;)");
  const int last = PageVariable(page, "var max_page .*?;", "(?<==).*(?=;)");
  const std::string attribute = Trim(state.HHEdit.Text());
  // Item pages are fetched only when the box is checked and an attribute name is given, because
  // each fetch can take up to kItemGetMs.
  const bool shortNames = state.SPCJBox.Checked() && !attribute.empty();

  TTitleTable titles(dm);
  // Hides the progress window on exceptions too. The explicit hides below make it visible sooner
  // on the normal paths.
  ScopeExit hide([] { Progress().HideProgress(); });
  int count = 0;
  for (int p = first; p <= last; ++p) {
    Progress().ShowProgress({TitlesProgressTitle(p, last), "", 100, true});
    // The first page was captured before the loop; later pages are read after the turn below.
    if (p != first) page = ZLHTMLStr(listText(), false);
    const std::vector<TTitleItem> items = ExtractTitleItems(page, kItemPattern, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const TTitleItem& item = items[i];
      // Items without a title are neither stored nor counted, but the progress still moves on for
      // them.
      if (!item.Title.empty()) {
        std::string shortName;
        if (shortNames) {
          const std::string itemPage =
              MarketGet(hosts.Url(TMarketRole::Item, "/item.htm?id=" + PercentEncoded(item.ItemId)), kItemGetMs);
          shortName = ItemAttribute(ZLHTMLStr(itemPage, true), attribute);
        }
        titles.Put(item, shortName);
        ++count;
      }
      // The division comes first, in integers. With 7 items each step is 14, so the bar ends at
      // 98; with more than 100 items it stays at 0. items is non-empty inside the loop, so there
      // is no division by zero.
      Progress().UpdateProgress(100 / static_cast<int>(items.size()) * static_cast<int>(i + 1));
      if (Progress().ProgressStopped() || form.PageWait.Stopped()) {
        titles.Close();
        return;
      }
    }
    if (p < last) {
      Progress().SetProgressTitle(TurningToPageTitle(p + 1));
      // Cleared before the script runs, so WaitLoaded waits for the next page and is not satisfied
      // by the one already loaded.
      form.PageWait.ClearLoaded(list);
      if (form.PageWait.Stopped()) {
        titles.Close();
        return;
      }
      try {
        list.RunPageScript("gotoPage('" + std::to_string(p + 1) + "')");
      } catch (const EBrowserError&) {
        // the page's own script failed; the wait below ends at the limit
      }
      if (!form.PageWait.WaitLoaded(list)) {
        titles.Close();
        Progress().HideProgress();
        // A wait ended by the stop flag closes silently; only a real time-out shows the message.
        if (!form.PageWait.Stopped()) ShowMsg(kPageTimeoutMessage);
        return;
      }
    }
  }
  titles.Close();
  Progress().HideProgress();
  // count includes only the items that were stored.
  ShowMsg(TitlesDoneMessage(count));
}

}  // namespace quillo
