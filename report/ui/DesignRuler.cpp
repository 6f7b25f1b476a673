/*
 * Draws a millimetre ruler along one edge of the page. Each paint lays out tick marks from the
 * mapping that SetMapping stores (the pixel of 0 mm and pixels per mm). Tick spacing grows as the
 * zoom shrinks, and labels appear every 10 mm.
 */
#include "report/ui/DesignRuler.h"

#include <QPainter>
#include <cmath>

namespace quillo {

namespace {
// Fixed ruler depth in pixels, which also sets the tick lengths: 10, 6 and 4 px.
constexpr int kThickness = 20;
}

DesignRuler::DesignRuler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
  if (orientation == Qt::Horizontal)
    setFixedHeight(kThickness);
  else
    setFixedWidth(kThickness);
}

void DesignRuler::SetMapping(double origin, double scale) {
  origin_ = origin;
  scale_ = scale;
  update();
}

void DesignRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
  p.setPen(QColor(0x60, 0x60, 0x60));
  QFont small = font();
  small.setPixelSize(9);
  p.setFont(small);
  const bool horizontal = orientation_ == Qt::Horizontal;
  const int length = horizontal ? width() : height();
  // Every mm a tick when there is room, longer each 5 and 10 mm, numbers each 10.
  const int step = scale_ >= 2 ? 1 : scale_ >= 0.8 ? 5 : 10;
  // This is the first tick at or before pixel 0, e.g. origin −125 with scale 1 and step 5 gives
  // 125 mm; negative millimetres are skipped.
  const int first = int(std::floor(-origin_ / scale_ / step)) * step;
  for (int mm = std::max(first, 0);; mm += step) {
    const double at = origin_ + mm * scale_;
    if (at > length) break;
    const int tick = mm % 10 == 0 ? kThickness / 2 : mm % 5 == 0 ? kThickness / 3 : kThickness / 5;
    if (horizontal) {
      p.drawLine(QPointF(at, kThickness), QPointF(at, kThickness - tick));
      if (mm % 10 == 0) p.drawText(QPointF(at + 2, 9), QString::number(mm));
    } else {
      p.drawLine(QPointF(kThickness, at), QPointF(kThickness - tick, at));
      if (mm % 10 == 0) {
        p.save();
        // Vertical labels are turned 90 degrees so they fit in the narrow ruler.
        p.translate(9, at + 2);
        p.rotate(90);
        p.drawText(QPointF(0, 0), QString::number(mm));
        p.restore();
      }
    }
  }
}

}  // namespace quillo
