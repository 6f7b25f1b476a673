#pragma once
// Text as lines, the way the platform's string lists and memos count them: a
// line ends at CR LF, a lone CR or a lone LF, and a break at the very end of
// the text starts no further line ("a\r\nb\r\n" is two lines, "" none).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct TLineSpan {
  size_t Start;  // first byte of the line
  size_t End;    // its break, or the end of the text
};

std::vector<TLineSpan> LineSpans(std::string_view text);
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF, the last one too.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace quillo
