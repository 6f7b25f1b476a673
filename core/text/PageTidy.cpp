#include "core/text/PageTidy.h"

#include "core/text/RegexFunctions.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

unsigned char Byte(std::string_view t, std::size_t pos) { return static_cast<unsigned char>(t[pos]); }

// The pattern engine's \s (without Unicode properties): tab, LF, VT, FF, CR, blank.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The blanks that also end a line: LF, VT, FF, CR.
bool IsBreakByte(unsigned char c) { return c >= '\n' && c <= '\r'; }

// The line breaks beyond ASCII, in UTF-8: NEL (C2 85), LS (E2 80 A8), PS (E2 80 A9).
bool WideBreakAt(std::string_view t, std::size_t pos) {
  if (pos + 2 <= t.size() && Byte(t, pos) == 0xC2 && Byte(t, pos + 1) == 0x85) return true;
  return pos + 3 <= t.size() && Byte(t, pos) == 0xE2 && Byte(t, pos + 1) == 0x80 &&
         (Byte(t, pos + 2) == 0xA8 || Byte(t, pos + 2) == 0xA9);
}
// Whether the character before pos is a line break. The engine finds that
// character by stepping back over continuation bytes, also in text that is not
// valid UTF-8, and so does this.
bool BreakEndsAt(std::string_view t, std::size_t pos) {
  std::size_t start = pos - 1;
  while (start > 0 && (Byte(t, start) & 0xC0) == 0x80) --start;
  return IsBreakByte(Byte(t, start)) || WideBreakAt(t, start);
}

}  // namespace

// The first pass removes, scanning as the pattern engine does, every blank run
// that starts a line (up to the run's end) and every blank stretch that ends
// where a line ends; matches can only start on a blank, so non-blank text is
// copied as it is. Inside one run of blanks the engine's choice at position p
// is: a line start at p takes the rest of the run; otherwise the longest
// stretch ending before a line break (the run's end when a break or the text's
// end follows it, else the run's last LF/VT/FF/CR after p); otherwise p stays.
// Decided per run from its end and its last break, so a long run costs its
// length once. The later passes only drop LF (and tabs): done while copying.
// The first and last characters of the trimmed text are never blanks and are
// kept, so the result needs no trimming again.
std::string ZLHTMLStr(std::string_view text, bool removeTabs) {
  const std::string_view t = TrimBlanks(text);
  const std::size_t n = t.size();
  std::string out;
  out.reserve(n);
  std::size_t k = 0;
  while (k < n) {
    const std::size_t start = k;
    while (k < n && !IsBlank(Byte(t, k))) ++k;
    out.append(t.substr(start, k - start));
    if (k == n) break;

    const std::size_t runStart = k;
    std::size_t runEnd = k;
    std::size_t lastBreak = std::string_view::npos;
    for (; runEnd < n && IsBlank(Byte(t, runEnd)); ++runEnd) {
      if (IsBreakByte(Byte(t, runEnd))) lastBreak = runEnd;
    }
    const bool breakAfterRun = runEnd == n || WideBreakAt(t, runEnd);
    for (std::size_t p = runStart; p < runEnd;) {
      const bool lineStart =
          p == 0 || (p == runStart ? BreakEndsAt(t, p) : IsBreakByte(Byte(t, p - 1)));
      if (lineStart || breakAfterRun) break;
      if (lastBreak != std::string_view::npos && lastBreak > p) {
        p = lastBreak;
        continue;
      }
      if (p == lastBreak) {
        // The last break stays (a line feed is dropped); the next position starts a line.
        if (t[p] != '\n') out.push_back(t[p]);
        ++p;
        continue;
      }
      // Past the run's last break nothing can start a line or end before one:
      // the rest of the run stays.
      for (; p < runEnd; ++p) {
        const char c = t[p];
        if (c != '\n' && !(removeTabs && c == '\t')) out.push_back(c);
      }
    }
    k = runEnd;
  }
  return out;
}

std::string ZLHTMLStrThreePasses(std::string_view text, bool removeTabs) {
  std::string result = RepStr(text, "", "(^[\\s]*)|([\\s]*$)", preMultiLine);
  result = RepStr(result, "", "(\\n)", preMultiLine);
  if (removeTabs) result = RepStr(result, "", "\\t", preMultiLine);
  return result;
}

}  // namespace quillo
