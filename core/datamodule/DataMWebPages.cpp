// The helpers of the windows that drive marketplace pages: a wait that keeps
// the window alive, reading a page's source with retries and a wait for late
// content, captcha and busy pages, the seller's nick, "#"-ended lists and
// page dumps in "Log".
#include "core/datamodule/DataM.h"
#include <optional>

#include "core/text/LogFiles.h"
#include "core/text/TextHelpers.h"
#include "core/text/RegexQuote.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"

namespace quillo {
namespace {

constexpr int kSourceAttempts = 9;
constexpr int kPatternRereads = 8;
constexpr int kPlaceholderRereads = 20;
constexpr uint32_t kRereadPauseMs = 300;

// The body's outer HTML, or the inner HTML of "page" when that raises;
// nullopt when both raise.
std::optional<std::string> ReadSource(TWebBrowser& browser) {
  try {
    return browser.BodyOuterHTML();
  } catch (const EBrowserError&) {
  }
  try {
    return browser.ElementInnerHTML("page");
  } catch (const EBrowserError&) {
    return std::nullopt;
  }
}

// Whether the element id still shows its loading placeholder: empty, or
// "正在加载中" and at least four more characters before its end tag. The id
// comes from a page, so it is quoted before it enters the pattern.
bool ShowsPlaceholder(const std::string& tidied, std::string_view id) {
  const std::string q = QuoteRegExMetaChars(id);
  const std::string pattern = q + "\"></SPAN>&&&" + q + "\">正在加载中....*?</SPAN>&&&" + q + "\"></span>&&&" + q +
                              "\">正在加载中....*?</span>&&&data-shown=\"true\"></SPAN>";
  return MatBool(tidied, pattern, 0);
}

}  // namespace

void TDataModule1::QmvWaitTime(uint32_t ms) {
  const uint32_t start = GetTickCount();
  do {
    ProcessMessages();
  } while (TicksSince(start, GetTickCount()) <= ms);
}

void TDataModule1::LoadAList(std::vector<std::string>& strings, std::string_view text, char separator,
                             std::string_view firstItem) {
  strings.clear();
  if (!firstItem.empty()) strings.emplace_back(firstItem);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
    strings.emplace_back(text.substr(start, end - start));
  }
}

void TDataModule1::WriteLogFile(std::string_view name, std::string_view text) const {
  quillo::WriteLogFile(program_.LogPath, name, text);
}

std::string TDataModule1::GetWebSource(TWebBrowser& browser, std::string_view waitPattern,
                                       std::string_view loadingId) const {
  std::string source;
  bool read = false;
  for (int attempt = 0; attempt < kSourceAttempts; ++attempt) {
    if (!browser.HasDocument()) return {};
    if (auto text = ReadSource(browser)) {
      source = std::move(*text);
      read = true;
      break;
    }
    QmvWaitTime(kRereadPauseMs);
  }
  if (!read) return {};

  if (!waitPattern.empty()) {
    for (int i = 0; i < kPatternRereads; ++i) {
      if (auto text = ReadSource(browser)) source = std::move(*text);
      if (MatBool(source, waitPattern, 0)) break;
      QmvWaitTime(kRereadPauseMs);
    }
  }

  if (!loadingId.empty() && ShowsPlaceholder(ZLHTMLStr(source, false), loadingId)) {
    for (int i = 0; i < kPlaceholderRereads; ++i) {
      QmvWaitTime(kRereadPauseMs);
      if (auto text = ReadSource(browser)) source = std::move(*text);
      if (!ShowsPlaceholder(ZLHTMLStr(source, false), loadingId)) return source;
    }
    WriteLogFile("W_" + std::string(loadingId), source);
    return {};
  }
  return source;
}

int TDataModule1::isneedyzm(std::string_view text) {
  const std::string tidied = ZLHTMLStr(text, false);
  if (MatBool(tidied, "看不清换一张", preSingleLine)) return 1;
  if (MatBool(tidied, "客官别急，马上就好", preSingleLine)) return 2;
  return 0;
}

std::string TDataModule1::getwebuser_tb(std::string_view text) {
  const std::string anchor = MatStr(text,
                                    "<A class=user-nick.*?</A>&&&<A class=\"j_UserNick.*?</A>&&&"
                                    "<a class=\"j_UserNick.*?</a>&&&<a class=\"user-nick.*?</a>",
                                    preSingleLine);
  const std::string nick =
      MatStr(anchor, "(?<=target=_top>).*(?=</A>)&&&(?<=target=\"_top\">).*(?=</a>)", preSingleLine);
  return Trim(nick);
}

}  // namespace quillo
