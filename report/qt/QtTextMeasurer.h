#pragma once
// The text measurer over real fonts: QTextLayout at the reference resolution
// (ReportFonts.h), so a template breaks its lines the same way for the
// preview, the printer and every export.
#include <QFont>
#include <QHash>
#include <QString>

#include "report/TextMeasurer.h"

namespace quillo {

class QtTextMeasurer : public TTextMeasurer {
 public:
  double TextWidth(const TReportFont& font, std::string_view text) override;
  double LineHeight(const TReportFont& font) override;

  // The same in reference units, for the page painter's alignment.
  double ReferenceWidth(const QFont& font, const QString& text);

 private:
  const QFont& FontOf(const TReportFont& font);

  TReportFont lastFont_;
  QFont lastQFont_;
  bool haveLast_ = false;
};

}  // namespace quillo
