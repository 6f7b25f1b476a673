#include "app/grid/ColumnWidthScale.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace quillo {

double ColumnWidthScale(const QFontMetrics& metrics) {
  // The widest of digits and Chinese against the original's advances.
  const double digits = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 60.0;
  const double chinese = metrics.horizontalAdvance(QString::fromUtf8("寄件日期订单编号")) / 96.0;
  return std::max({1.0, digits, chinese});
}

}  // namespace quillo
