#include "report/ObjectItems.h"

#include <algorithm>
#include <cmath>

#include "report/ExpressionFunctions.h"

namespace quillo {
namespace {

bool Sideways(int rotation) { return rotation == 90 || rotation == 270; }

double WidestLine(TTextMeasurer& m, const TReportFont& font, const std::vector<std::string>& lines) {
  double widest = 0;
  for (const auto& line : lines) widest = std::max(widest, m.TextWidth(font, line));
  return widest;
}

constexpr double kFitSlack = 1e-6;  // mm: rounding of the measurer

// Lines that fit below each other in length mm (at least one).
size_t LinesInLength(double length, double lineHeight) {
  if (lineHeight <= 0) return kMaxTextLines;
  const double n = std::floor((length + kFitSlack) / lineHeight);
  return n < 1 ? 1 : n >= double(kMaxTextLines) ? kMaxTextLines : size_t(n);
}

// The longest prefix of line (whole characters) no wider than width; at
// least one character. Grows the prefix by doubling, then halves the step,
// so a long line costs a few measurements of the part that fits.
std::string FitLine(TTextMeasurer& m, const TReportFont& font, const std::string& line, double width) {
  auto prefix = [&](size_t chars) { return line.substr(0, CharOffset(line, chars)); };
  auto fits = [&](size_t chars) { return m.TextWidth(font, prefix(chars)) <= width + kFitSlack; };
  size_t good = 1, step = 1;
  while (CharOffset(line, good + step) > CharOffset(line, good) && fits(good + step)) {
    good += step;
    step *= 2;
  }
  for (step /= 2; step > 0; step /= 2)
    if (CharOffset(line, good + step) > CharOffset(line, good) && fits(good + step)) good += step;
  return prefix(good);
}

// The mark a cut text ends with, so that the reader sees something is missing.
constexpr const char* kCutMark = "…";

// line shortened so that line + mark fits in width (at least one character
// of line stays; the drawing clips a box narrower than that).
std::string WithMark(TTextMeasurer& m, const TReportFont& font, const std::string& line, const std::string& mark,
                     double width) {
  if (m.TextWidth(font, line + mark) <= width + kFitSlack) return line + mark;
  if (line.empty()) return mark;
  return FitLine(m, font, line, std::max(0.0, width - m.TextWidth(font, mark))) + mark;
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

// What a box that shows only its first `shown` lines hides: whether any text
// is lost at all (dropped blank lines do not count) and how many of the
// text's own lines (its goods lines, say) are not shown even in part.
struct THidden {
  bool any = false;
  size_t wholeLines = 0;
};
THidden HiddenPart(TTextMeasurer& m, const TReportFont& font, std::string_view text, double width, bool wrap,
                   size_t shown) {
  THidden hidden;
  size_t used = 0;  // lines the paragraphs so far take
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (used >= shown) {
      if (!Blank(paragraph)) {
        hidden.any = true;
        ++hidden.wholeLines;
      }
    } else {
      used += BreakLines(m, font, paragraph, width, wrap, shown - used + 1).size();
      if (used > shown) hidden.any = true;  // its end is cut off
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return hidden;
}

}  // namespace

TFittedText FitText(TTextMeasurer& m, const TReportObject& o, const std::string& text) {
  // Lines run along the box's width, or its height when the text is turned.
  const double lineLength = Sideways(o.rotation) ? o.h : o.w;
  const double stackLength = Sideways(o.rotation) ? o.w : o.h;
  const bool clip = !(o.stretch && !Sideways(o.rotation));
  TFittedText fit;
  auto layOut = [&](double size) {
    fit.font = o.font;
    fit.font.size = size;
    fit.lineHeight = m.LineHeight(fit.font);
    // One line more than the box holds is enough to know it overflows.
    const size_t room = clip ? std::min(kMaxTextLines, LinesInLength(stackLength, fit.lineHeight) + 1) : kMaxTextLines;
    fit.lines = BreakLines(m, fit.font, text, lineLength, o.wrap, room);
  };
  auto fits = [&] {
    return double(fit.lines.size()) * fit.lineHeight <= stackLength + kFitSlack &&
           WidestLine(m, fit.font, fit.lines) <= lineLength + kFitSlack;
  };
  layOut(o.font.size);
  if (o.shrinkToFit && !fits()) {
    // The largest size in half points down from the font's own that fits,
    // found by halving; the smallest size allowed when none does.
    const double smallest = std::min(o.font.size, std::max(kMinFontSize, o.shrinkMinSize));
    const int steps = int(std::ceil((o.font.size - smallest) / 0.5 - 1e-9));
    auto sizeAt = [&](int k) { return std::max(smallest, o.font.size - 0.5 * k); };
    int lo = 1, hi = steps, found = -1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      layOut(sizeAt(mid));
      if (fits()) {
        found = mid;
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    layOut(sizeAt(found > 0 ? found : std::max(steps, 0)));
  }
  // A cut text says so: a line cut at the right edge ends with the mark, and
  // so does the last line shown when lines below it are dropped, with the
  // number of the text's own lines not shown at all.
  std::string lastLineMark;
  if (clip) {
    const size_t room = LinesInLength(stackLength, fit.lineHeight);
    if (fit.lines.size() > room) {
      const THidden hidden = HiddenPart(m, fit.font, text, lineLength, o.wrap, room);
      if (hidden.any)
        lastLineMark = hidden.wholeLines > 0 ? std::string(kCutMark) + "还有" + std::to_string(hidden.wholeLines) + "行"
                                             : std::string(kCutMark);
      fit.lines.resize(room);
    }
  }
  if (!lastLineMark.empty()) {
    std::string& last = fit.lines.back();
    std::string marked = WithMark(m, fit.font, last, lastLineMark, lineLength);
    // A box too narrow for the count keeps the plain mark.
    if (m.TextWidth(fit.font, marked) > lineLength + kFitSlack) marked = WithMark(m, fit.font, last, kCutMark, lineLength);
    last = std::move(marked);
  }
  // A stretching text grows downwards only: its lines are cut at the edge too.
  const size_t edgeCut = lastLineMark.empty() ? fit.lines.size() : fit.lines.size() - 1;
  for (size_t i = 0; i < edgeCut; ++i) {
    std::string& line = fit.lines[i];
    if (!line.empty() && m.TextWidth(fit.font, line) > lineLength + kFitSlack)
      line = WithMark(m, fit.font, line, kCutMark, lineLength);
  }
  return fit;
}

namespace {

void MakeText(const TCompiledObject& c, TItemContext& ctx, TPreparedItem& item) {
  const TReportObject& o = *c.source;
  TFittedText fit = FitText(ctx.measurer, o, EvaluateText(c.text, ctx.expressions));
  item.font = fit.font;
  item.lines = std::move(fit.lines);
  item.lineHeight = fit.lineHeight;
  if (o.stretch && !Sideways(o.rotation)) item.h = std::max(o.h, item.lines.size() * item.lineHeight);
  item.align = o.align;
  item.valign = o.valign;
  item.rotation = o.rotation;
  item.frame = o.frame;
  item.hasFill = o.hasFill;
  item.fill = o.fill;
}

void MakeBarcodeItem(const TCompiledObject& c, TItemContext& ctx, TPreparedItem& item) {
  const TReportObject& o = *c.source;
  const std::string data = EvaluateText(c.text, ctx.expressions);
  item.font = o.font;
  item.rotation = o.rotation;
  item.lineColor = o.lineColor;
  const bool withText = o.showText && !IsMatrixCode(o.symbology);
  const double textHeight = withText ? ctx.measurer.LineHeight(o.font) : 0;
  const double boxW = Sideways(o.rotation) ? o.h : o.w;
  const double boxH = Sideways(o.rotation) ? o.w : o.h;
  item.barcode = MakeBarcode(o.symbology, data, boxW, boxH, o.moduleWidth, withText, textHeight);
  item.lineHeight = textHeight;
  if (item.barcode.placeholder)
    ctx.out.AddWarning("Barcode " + (o.name.empty() ? std::string("(unnamed)") : o.name) + " \"" + data +
                       "\": " + item.barcode.warning);
}

}  // namespace

bool MakeItem(const TCompiledObject& c, TItemContext& ctx, TPreparedItem& item) {
  if (c.visible && !ReportValueTrue(Evaluate(*c.visible, ctx.expressions))) return false;
  const TReportObject& o = *c.source;
  item = TPreparedItem();
  item.kind = o.kind;
  item.name = o.name;
  item.x = o.x;
  item.y = o.y;
  item.w = o.w;
  item.h = o.h;
  switch (o.kind) {
    case TObjectKind::Text:
      MakeText(c, ctx, item);
      break;
    case TObjectKind::Line:
      item.lineWidth = o.lineWidth;
      item.lineColor = o.lineColor;
      break;
    case TObjectKind::Rectangle:
      item.lineWidth = o.lineWidth;
      item.lineColor = o.lineColor;
      item.hasFill = o.hasFill;
      item.fill = o.fill;
      break;
    case TObjectKind::Picture:
      if (o.picture >= 0 && size_t(o.picture) < ctx.model.pictures.size())
        item.picture = ctx.out.AddPicture(ctx.model.pictures[size_t(o.picture)]);
      item.stretch = o.stretch;
      item.keepAspect = o.keepAspect;
      item.center = o.center;
      item.frame = o.frame;
      break;
    case TObjectKind::Barcode:
      MakeBarcodeItem(c, ctx, item);
      break;
    case TObjectKind::CheckBox:
      item.checked = c.checked && ReportValueTrue(Evaluate(*c.checked, ctx.expressions));
      item.lineColor = o.lineColor;
      item.frame = o.frame;
      break;
  }
  return true;
}

}  // namespace quillo
