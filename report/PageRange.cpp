/*
 * Reads the page text typed in the print dialog against a document of pageCount pages. Each
 * comma-separated part is trimmed and read as one page or an "a-b" range; the first bad part stops
 * the reading with a message for the user. Good parts mark pages in a table of pageCount flags,
 * and the marked pages are then collected in order and written back as a compact range text.
 */
#include "report/PageRange.h"

#include <string_view>

namespace quillo {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A page number of up to six digits; -1 when the text is none.
int PageNumber(std::string_view s) {
  s = Trimmed(s);
  // Six digits at most keep the value within 999999, so the int cannot overflow.
  if (s.empty() || s.size() > 6) return -1;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

TPageRange Refused(std::string error) {
  TPageRange result;
  result.error = std::move(error);
  return result;
}

}  // namespace

TPageRange ParsePageRange(const std::string& text, int pageCount) {
  if (Trimmed(text).empty()) return Refused("请输入要打印的页码,例如 1,3-5");
  std::vector<bool> chosen(size_t(pageCount > 0 ? pageCount : 0), false);
  const std::string total = "(共 " + std::to_string(pageCount) + " 页)";
  size_t start = 0;
  // The test uses <= so that text ending in a comma yields one more, empty, part, which PageNumber
  // refuses: "1," and "1,,2" are both refused.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view part = Trimmed(std::string_view(text).substr(start, end - start));
    const std::string shown(part);
    int from, to;
    if (const size_t dash = part.find('-'); dash != std::string_view::npos) {
      from = PageNumber(part.substr(0, dash));
      const std::string_view rest = Trimmed(part.substr(dash + 1));
      // "3-" runs to pageCount; "-5" gives an empty start, which PageNumber refuses.
      to = rest.empty() ? pageCount : PageNumber(rest);
    } else {
      from = to = PageNumber(part);
    }
    if (from < 0 || to < 0) return Refused("页码\"" + shown + "\"无效,请输入例如 1,3-5");
    if (from == 0 || to == 0) return Refused("页码从 1 开始: \"" + shown + "\"");
    if (from > to) return Refused("页码范围\"" + shown + "\"的起始页大于结束页");
    if (to > pageCount) return Refused("页码\"" + shown + "\"超出文档页数" + total);
    // Overlapping or repeated parts only set the same flag again, so each page is listed once:
    // "5,1-3,2" on 6 pages gives pages 0,1,2,4.
    for (int p = from; p <= to; ++p) chosen[size_t(p - 1)] = true;
    start = end + 1;
  }
  TPageRange result;
  result.ok = true;
  for (int i = 0; i < pageCount; ++i)
    if (chosen[size_t(i)]) result.pages.push_back(i);
  // Runs of consecutive pages written as ranges.
  for (size_t i = 0; i < result.pages.size();) {
    // j advances while the next page follows directly; pages 0,1,2,4 give the range text "1-3,5".
    size_t j = i;
    while (j + 1 < result.pages.size() && result.pages[j + 1] == result.pages[j] + 1) ++j;
    if (!result.range.empty()) result.range += ',';
    result.range += std::to_string(result.pages[i] + 1);
    if (j > i) result.range += '-' + std::to_string(result.pages[j] + 1);
    i = j + 1;
  }
  return result;
}

}  // namespace quillo
