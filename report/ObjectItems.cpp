#include "report/ObjectItems.h"

#include <algorithm>

namespace quillo {
namespace {

bool Sideways(int rotation) { return rotation == 90 || rotation == 270; }

double WidestLine(TTextMeasurer& m, const TReportFont& font, const std::vector<std::string>& lines) {
  double widest = 0;
  for (const auto& line : lines) widest = std::max(widest, m.TextWidth(font, line));
  return widest;
}

void MakeText(const TCompiledObject& c, TItemContext& ctx, TPreparedItem& item) {
  const TReportObject& o = *c.source;
  const std::string text = EvaluateText(c.text, ctx.expressions);
  // Lines run along the box's width, or its height when the text is turned.
  const double lineLength = Sideways(o.rotation) ? o.h : o.w;
  const double stackLength = Sideways(o.rotation) ? o.w : o.h;
  item.font = o.font;
  item.lines = BreakLines(ctx.measurer, item.font, text, lineLength, o.wrap);
  item.lineHeight = ctx.measurer.LineHeight(item.font);
  if (o.shrinkToFit) {
    auto overflows = [&] {
      return item.lines.size() * item.lineHeight > stackLength + 1e-9 ||
             WidestLine(ctx.measurer, item.font, item.lines) > lineLength + 1e-9;
    };
    while (item.font.size > kMinShrinkSize && overflows()) {
      item.font.size = std::max(kMinShrinkSize, item.font.size - 0.5);
      item.lines = BreakLines(ctx.measurer, item.font, text, lineLength, o.wrap);
      item.lineHeight = ctx.measurer.LineHeight(item.font);
    }
  }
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
