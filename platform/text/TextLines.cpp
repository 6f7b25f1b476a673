/*
 * Finds each line's byte range first and copies the ranges out afterwards. JoinLines ends every
 * line with CR LF, so SplitLines gives back any lines that contain no CR or LF.
 */
#include "platform/text/TextLines.h"

namespace quillo {

std::vector<TLineSpan> LineSpans(std::string_view text) {
  std::vector<TLineSpan> spans;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    spans.push_back({start, i});
    // A CR directly followed by LF counts as one break, while "a\n\nb" still gives an empty middle
    // line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) spans.push_back({start, text.size()});
  return spans;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (const TLineSpan& s : LineSpans(text)) lines.emplace_back(text.substr(s.Start, s.End - s.Start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace quillo
