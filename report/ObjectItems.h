#pragma once
// One template object turned into one prepared item: texts evaluated and
// broken into lines, barcodes encoded, check boxes decided. Positions stay
// relative to the object's band or page; the layout moves them into place.
#include <string>

#include "report/CompiledTemplate.h"
#include "report/PreparedReport.h"
#include "report/TextMeasurer.h"

namespace quillo {

struct TItemContext {
  TTextMeasurer& measurer;
  TExprContext& expressions;
  const TReportTemplate& model;
  TPreparedReport& out;  // pictures and warnings
};

// False when the object's visible condition hides it.
bool MakeItem(const TCompiledObject& object, TItemContext& context, TPreparedItem& item);

// A text object's content fitted to its box: the font size after
// shrinking, the broken lines and their height. Without stretch, lines that
// do not fit below each other are dropped; a line wider than the box (no
// wrapping) loses the characters past its right edge; so nothing is printed
// outside the box. A cut text shows it: a line cut at the edge ends with
// "…", and when lines are dropped the last line shown ends with "…" and,
// where whole lines of the text are hidden, how many ("…还有5行"). The first
// line and its first character always stay (the drawing clips them). At
// most kMaxTextLines lines are kept.
struct TFittedText {
  TReportFont font;
  std::vector<std::string> lines;
  double lineHeight = 0;
};
TFittedText FitText(TTextMeasurer& measurer, const TReportObject& object, const std::string& text);

inline constexpr size_t kMaxTextLines = 10000;

}  // namespace quillo
