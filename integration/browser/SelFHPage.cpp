// The consign page of one order id: selecting the shipping mode's tab, and
// filling the courier and waybill number (or shipping without logistics)
// and clicking the confirm button.
#include <optional>

#include "core/datamodule/DataM.h"
#include "core/text/qmvfun.h"
#include "integration/browser/ConsignCodes.h"
#include "integration/browser/SelFHForm.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"
#include "platform/text/HtmlScan.h"

namespace quillo {
namespace {

constexpr const char* kTabList = "logis:tab";
constexpr const char* kTabItems[] = {"logis:recommend", "logis:offline", "logis:dummy"};
// Each ends with a double quote, so it matches the end of a class attribute.
constexpr const char* kConfirmPatterns[] = {"confirm logis:onlineConfirm small-btn\"", "otherConfirm small-btn\"",
                                            "confirm small-btn\""};
constexpr const char* kOnlineConfirmClass = "confirm logis:onlineConfirm small-btn";
constexpr const char* kOfflineConfirmClass = "confirm logis:offlineConfirm small-btn";
constexpr const char* kOtherConfirmClass = "confirm logis:otherConfirm small-btn";
constexpr const char* kSelector = "logis:LeSelector";
constexpr const char* kSelectorPattern =
    "<select[^>]*id=\"logis:LeSelector\".*?</select>&&&<SELECT[^>]*id=logis:LeSelector.*?</SELECT>";
constexpr const char* kOptionPattern = "<option .*?</option>&&&<OPTION .*?</OPTION>";

enum class TFillKind { Online, Offline, Choose, Other, None };

struct TFill {
  TFillKind kind;
  std::string inputId;  // the waybill number's input
  std::string code;     // online and offline: the company code, the confirm button's id
  int option = -1;      // choose and other: the selector's option
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The position of the first option holding text, or -1.
int OptionHolding(const TRegStrings& options, const std::string& text) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (Contains(HtmlInnerText(options[i]), text)) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string TSelFHFormState::ClickWLPage(const std::string& page, int mode) {
  const int m = mode < 0 || mode > 2 ? 0 : mode;
  const std::string item = kTabItems[m];
  const std::string tab = std::string(kTabList) + " " + item;
  if (MatBool(page, "该订单已关闭", preSingleLine) || !Contains(page, kTabList) ||
      Contains(page, tab + " selected") || Contains(page, std::string(kTabList) + " selected " + item))
    return kConfirmPatterns[m];
  // The tab's link: the LI's first child when it is a link, else the last
  // link before it; clicked through the document's list of links.
  int links = 0;
  bool afterTab = false;
  bool found = false;
  for (const TBrowserElement& e : Browser().Elements("*")) {
    if (e.Tag == "a") ++links;
    if (afterTab) {
      found = true;
      break;
    }
    if (e.Tag == "li" && e.ClassName == tab) afterTab = true;
  }
  if ((found || afterTab) && links > 0) Browser().ClickElement("a", links - 1);
  return kConfirmPatterns[m];
}

bool TSelFHFormState::FillFH(const std::string& orderId, const std::string& courier, const std::string& number,
                             int mode) {
  TWebBrowser& browser = Browser();
  const std::string page = TDataModule1::ZLHTMLStr(dm_.GetWebSource(browser, "", ""), false);
  if (!Contains(page, orderId)) {
    Log("订单编号:" + orderId + ",运单号:" + number + "不一致");
    dm_.WriteLogFile("FDHFail_" + orderId, "单号:" + number + ";" + page);
    return false;
  }

  TFill fill{TFillKind::None, "", "", -1};
  if (mode == cmNoLogistics) {
    fill = {TFillKind::None, "logis:noLogis", "", -1};
  } else if (const std::optional<std::string> code = ConsignCode(courier, mode)) {
    fill = mode == cmOnline ? TFill{TFillKind::Online, "onlineMailNo" + *code, *code, -1}
                            : TFill{TFillKind::Offline, "offlineMailNo" + *code, *code, -1};
  } else if (mode == cmOffline) {
    TRegStrings options;
    MatList(MatStr(page, kSelectorPattern, preSingleLine), kOptionPattern, preSingleLine, -1, 1, {}, options);
    if (const int chosen = OptionHolding(options, courier); chosen >= 0) {
      fill = {TFillKind::Choose, "logis:other", "", chosen};
    } else if (const int other = OptionHolding(options, "其他"); other >= 0) {
      fill = {TFillKind::Other, "logis:other", "", other};
    } else {
      return false;  // neither the courier nor "其他" offered: nothing to fill
    }
  } else {
    return false;  // online shipping with a courier the marketplace does not list
  }

  PageWait.ClearLoaded(browser);
  bool acted = true;
  switch (fill.kind) {
    case TFillKind::Online:
      acted = browser.SetValueById(fill.inputId, number) > 0;
      break;
    case TFillKind::Offline:
      browser.SetValueById(fill.inputId, number);
      break;
    case TFillKind::Choose:
      browser.SetSelectedIndex(kSelector, fill.option);
      browser.SetValueById(fill.inputId, number);
      break;
    case TFillKind::Other:
      browser.SetSelectedIndex(kSelector, fill.option);
      browser.SetValueById("logis:LeText", courier);
      browser.SetValueById(fill.inputId, number);
      break;
    case TFillKind::None:
      break;
  }
  if (acted) {
    int button = -1;
    if (fill.kind != TFillKind::None) {
      const std::string wanted = fill.kind == TFillKind::Online    ? kOnlineConfirmClass
                                 : fill.kind == TFillKind::Offline ? kOfflineConfirmClass
                                                                   : kOtherConfirmClass;
      const bool byCode = fill.kind == TFillKind::Online || fill.kind == TFillKind::Offline;
      const std::vector<TBrowserElement> buttons = browser.Elements("button");
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].ClassName == wanted && (!byCode || buttons[i].Id == fill.code)) {
          button = static_cast<int>(i);
          break;
        }
      }
    }
    if (WaitBox.Checked()) TDataModule1::QmvWaitTime(static_cast<uint32_t>(WaitSeconds()) * 1000);
    // Stopped meanwhile: nothing more is confirmed on the marketplace.
    if (PageWait.Stopped()) {
      Log(kShippingStopped);
      return acted;
    }
    if (fill.kind == TFillKind::None)
      browser.ClickById(fill.inputId);
    else if (button >= 0)
      browser.ClickElement("button", button);
    // The result page, within its limit; a stop ends the run.
    const uint32_t start = GetTickCount();
    while (!PageWait.Loaded(browser) && !PageWait.Stopped() &&
           TicksSince(start, GetTickCount()) < kConfirmResultWaitMs)
      ProcessMessages();
    if (PageWait.Stopped()) Log(kShippingStopped);
  }
  return acted;
}

}  // namespace quillo
