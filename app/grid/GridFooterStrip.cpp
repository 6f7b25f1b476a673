/*
 * Paints the footer strip beneath a grid. Cell rectangles come from the grid's FooterCellRect for
 * each layout column index, and texts and backgrounds come from the state's FooterParams. The
 * first FrozenCols entries of the visible list paint freely. Later cells are clipped to start
 * right of the frozen area, so scrolled cells slide under it.
 */
#include "app/grid/GridFooterStrip.h"

#include <QPainter>
#include <algorithm>

#include "app/grid/DBGridEh.h"
#include "app/grid/GridColors.h"
#include "platform/data/DBGridState.h"

namespace quillo {

TGridFooterStrip::TGridFooterStrip(TDBGridEh& grid) : QWidget(&grid), grid_(grid) {
  setObjectName("FooterStrip");
}

void TGridFooterStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const TDBGridState* state = grid_.State();
  const QColor line = palette().color(QPalette::Mid);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (!state) return;
  const TGridLayout& layout = state->Layout();
  const QColor strip = ToQColor(layout.FooterColor);
  const std::vector<int> shown = layout.VisibleColumns();
  // Scrolling cells are clipped to the right of the frozen ones (and of the indicator).
  int fixedRight = grid_.IndicatorWidth();
  // fixedRight ends just past the rightmost frozen cell, or at the indicator width when nothing is
  // frozen; e.g. indicator 12 and frozen cells ending at 80 and 150 give 151.
  for (size_t k = 0; k < shown.size() && int(k) < layout.FrozenCols; ++k)
    fixedRight = std::max(fixedRight, grid_.FooterCellRect(shown[k]).right() + 1);
  for (size_t k = 0; k < shown.size(); ++k) {
    const int i = shown[k];
    const QRect cell = grid_.FooterCellRect(i);
    // A column the grid gives no area is skipped.
    if (cell.isEmpty()) continue;
    // save/restore keeps one cell's clip and pen from carrying into the next.
    painter.save();
    if (int(k) >= layout.FrozenCols) painter.setClipRect(QRect(QPoint(fixedRight, 0), QPoint(width(), height())));
    const TFooterParams params = state->FooterParams(i);
    // clDefault in a column's params falls back to the layout's footer colour.
    painter.fillRect(cell, params.Background == clDefault ? strip : ToQColor(params.Background));
    painter.setPen(line);
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.setPen(palette().color(QPalette::Text));
    const TGridColumn& c = layout.Columns[size_t(i)];
    // Sum footers are right-aligned like numbers; every other value type is left-aligned.
    const Qt::Alignment align =
        c.Footer.ValueType == TFooterValueType::Sum ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(cell.adjusted(3, 0, -3, 0), int(align), QString::fromStdString(params.Text));
    painter.restore();
  }
  painter.setPen(line);
  // The top border is drawn last so that no cell fill covers it.
  painter.drawLine(0, 0, width(), 0);
}

}  // namespace quillo
