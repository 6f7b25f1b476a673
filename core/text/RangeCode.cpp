/*
 * Turns a line-range code into first and last line indices and reads the lines it covers.
 * RangeCodeLines picks the code's kind by a substring test in fixed order and derives First and
 * Last from the line count. GetHBValue applies that range to the list after TrimmedLines and
 * clamps Last to the lines that exist.
 */
#include "core/text/RangeCode.h"

#include <algorithm>

#include "core/text/TextHelpers.h"
#include "platform/text/IntegerText.h"
#include "platform/text/TextLines.h"

namespace quillo {
namespace {

// Text that does not parse as an integer counts as 0.
int64_t NumberAt(std::string_view text) { return StrToIntDef(text, 0); }

// "a:b" from the third character on; b is 0 without a ":".
void TwoNumbers(std::string_view code, int64_t& a, int64_t& b) {
  // A code of two characters or fewer has no numbers, so a and b are both 0.
  std::string_view rest = code.size() > 2 ? code.substr(2) : std::string_view();
  const size_t colon = rest.find(':');
  a = NumberAt(rest.substr(0, colon));
  b = colon == std::string_view::npos ? 0 : NumberAt(rest.substr(colon + 1));
}

}  // namespace

TLineRange RangeCodeLines(std::string_view code, int64_t n) {
  auto has = [code](std::string_view letters) { return code.find(letters) != std::string_view::npos; };
  const int64_t single = code.size() > 2 ? NumberAt(code.substr(2)) : 0;
  int64_t a = 0, b = 0;
  TLineRange r{0, 0};
  // The two letters may stand anywhere in the code, but the numbers are always read from the third
  // character. For example, "LL3" with n = 10 gives {7, 9}.
  if (has("FF")) {
    r = {0, single - 1};
  } else if (has("FL")) {
    r = {0, n - single - 1};
  } else if (has("LL")) {
    r = {n - single, n - 1};
  } else if (has("NN")) {
    TwoNumbers(code, a, b);
    r = {a - 1, b - 1};
  } else if (has("MM")) {
    TwoNumbers(code, a, b);
    r = {a, n - b - 1};
  } else if (has("LC")) {
    TwoNumbers(code, a, b);  // c, then a
    // For example, "LC3:2" with n = 10 gives a = 3 and b = 2, so the range is {10-2-3+1, 10-2-1} =
    // {6, 7}.
    r = {n - b - a + 1, n - b - 1};
  }
  // Only First is clamped; a Last below First then makes GetHBValue's loop run zero times.
  r.First = std::max<int64_t>(r.First, 0);
  return r;
}

std::vector<std::string> TrimmedLines(const std::vector<std::string>& list) {
  return SplitLines(Trim(JoinLines(list)));
}

std::string GetHBValue(std::string_view code, const std::vector<std::string>& list) {
  const std::vector<std::string> lines = TrimmedLines(list);
  const TLineRange r = RangeCodeLines(code, static_cast<int64_t>(lines.size()));
  std::string value;
  // A Last past the end stops at the final line; with no lines, last is -1 and nothing is read.
  const int64_t last = std::min<int64_t>(r.Last, static_cast<int64_t>(lines.size()) - 1);
  for (int64_t i = r.First; i <= last; ++i) value += Trim(lines[static_cast<size_t>(i)]);
  return value;
}

}  // namespace quillo
