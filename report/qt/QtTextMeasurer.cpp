/*
 * Measures report text in millimetres by laying it out with Qt at the reference resolution and
 * dividing by reference units per millimetre. FontOf keeps the last report font and its QFont, so
 * repeated measurements in one font skip rebuilding the QFont.
 */
#include "report/qt/QtTextMeasurer.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include "report/qt/ReportFonts.h"

namespace quillo {

const QFont& QtTextMeasurer::FontOf(const TReportFont& font) {
  if (!haveLast_ || !(font == lastFont_)) {
    lastFont_ = font;
    lastQFont_ = ReferenceFont(font);
    haveLast_ = true;
  }
  return lastQFont_;
}

double QtTextMeasurer::ReferenceWidth(const QFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  double width = 0;
  if (line.isValid()) {
    // With wrapping off and an effectively unbounded width, the one line holds the whole string,
    // so its natural width is the text's full width. Empty text has already returned 0 before any
    // layout is built.
    line.setLineWidth(1e9);
    width = line.naturalTextWidth();
  }
  layout.endLayout();
  return width;
}

double QtTextMeasurer::TextWidth(const TReportFont& font, std::string_view text) {
  return ReferenceWidth(FontOf(font), QString::fromUtf8(text.data(), qsizetype(text.size()))) /
         kReferenceUnitsPerMm;
}

double QtTextMeasurer::LineHeight(const TReportFont& font) {
  return QFontMetricsF(FontOf(font)).lineSpacing() / kReferenceUnitsPerMm;
}

}  // namespace quillo
