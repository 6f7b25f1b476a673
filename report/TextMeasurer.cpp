/*
 * Measures text with fixed per-character advances when no measurer port is installed, and breaks
 * text into lines through whichever measurer the caller passes. TextMeasurer prefers the installed
 * port and otherwise returns one function-local static fixed measurer. BreakLines handles each
 * newline-separated paragraph in turn, either keeping it whole or cutting it greedily to the
 * width.
 */
#include "report/TextMeasurer.h"

#include "report/ExpressionFunctions.h"

namespace quillo {

// Steps one character at a time with CharOffset and charges half an em when the lead byte is
// ASCII, a full em otherwise. For example, at 10 pt the em is about 3.528 mm, so "ab中" measures
// 1.764 + 1.764 + 3.528 = 7.056 mm.
double TFixedAdvanceMeasurer::TextWidth(const TReportFont& font, std::string_view text) {
  const double em = font.size * kMmPerPoint;
  double width = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t next = i + CharOffset(text.substr(i), 1);
    width += static_cast<unsigned char>(text[i]) < 0x80 ? em / 2 : em;
    i = next;
  }
  return width;
}

TTextMeasurer& TextMeasurer() {
  if (TTextMeasurer* measurer = InstalledPort<TTextMeasurer>()) return *measurer;
  static TFixedAdvanceMeasurer fixed;
  return fixed;
}

std::vector<std::string> BreakLines(TTextMeasurer& measurer, const TReportFont& font, std::string_view text,
                                    double width, bool wrap, size_t maxLines) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < maxLines) {
    size_t end = text.find('\n', start);
    std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Drops a trailing CR, so CRLF text breaks like LF text and the CR is neither measured nor
    // kept.
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (!wrap || measurer.TextWidth(font, paragraph) <= width) {
      lines.emplace_back(paragraph);
    } else {
      // Greedy: grow the line a character at a time; on overflow break after
      // the last blank of the line, or before the character that overflowed.
      size_t lineStart = 0;
      while (lineStart < paragraph.size() && lines.size() < maxLines) {
        size_t pos = lineStart, lastBlank = std::string_view::npos;
        while (pos < paragraph.size()) {
          const size_t next = pos + CharOffset(paragraph.substr(pos), 1);
          // The pos > lineStart test lets a single character that alone overflows still form a
          // line. Each step re-measures from lineStart, so the cost grows with the square of the
          // line length.
          if (pos > lineStart && measurer.TextWidth(font, paragraph.substr(lineStart, next - lineStart)) > width) break;
          // lastBlank is the offset just past the blank, so a break there keeps the blank at the
          // end of the line, where it is trimmed below.
          if (paragraph[pos] == ' ') lastBlank = next;
          pos = next;
        }
        size_t cut = pos;
        // Cuts at the blank only when the line actually overflowed and the blank lies strictly
        // inside it; otherwise the cut falls before the overflowing character.
        if (pos < paragraph.size() && lastBlank != std::string_view::npos && lastBlank > lineStart && lastBlank < pos)
          cut = lastBlank;
        std::string_view line = paragraph.substr(lineStart, cut - lineStart);
        while (!line.empty() && line.back() == ' ' && cut < paragraph.size()) line.remove_suffix(1);
        lines.emplace_back(line);
        lineStart = cut;
      }
      // The loop above adds nothing for an empty paragraph, so this keeps it as one empty line.
      if (paragraph.empty()) lines.emplace_back();
    }
    // A text ending in '\n' goes round once more and yields a final empty line.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace quillo
