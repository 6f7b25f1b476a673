/*
 * Deletes lines from a rule step's list; GetDelLine writes the "#"-separated numbers that
 * DelListLine reads. Highest-first numbers keep lower indices valid while earlier lines are
 * erased.
 */
#include "core/text/LineDeletion.h"

#include <algorithm>

#include "core/text/RangeCode.h"
#include "core/text/RegexFunctions.h"
#include "core/text/qmvfun.h"
#include "platform/text/IntegerText.h"

namespace quillo {

std::string GetDelLine(const std::vector<std::string>& list, std::string_view pattern) {
  std::string numbers;
  // Counts down, so lines {x, y, x} matching x give "2#0#".
  for (std::size_t i = list.size(); i-- > 0;) {
    if (MatBool(list[i], pattern, preSingleLine)) numbers += std::to_string(i) + "#";
  }
  return numbers;
}

void DelListLine(std::vector<std::string>& list, std::string_view numbers) {
  for (const std::string& piece : SplitText(numbers, "#")) {
    const std::int32_t line = StrToIntDef(piece, -1);
    if (line >= 0 && static_cast<std::size_t>(line) < list.size()) {
      list.erase(list.begin() + line);
    }
  }
}

void DelListLineFW(std::vector<std::string>& list, std::string_view code) {
  list = TrimmedLines(list);
  const TLineRange range = RangeCodeLines(code, static_cast<int64_t>(list.size()));
  // Clamps the end to the last line; an empty range or one wholly past the end leaves the list
  // unchanged.
  const int64_t last = std::min<int64_t>(range.Last, static_cast<int64_t>(list.size()) - 1);
  if (last < range.First) return;
  list.erase(list.begin() + range.First, list.begin() + last + 1);
}

}  // namespace quillo
