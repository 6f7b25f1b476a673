/*
 * Shows one prepared page at a time, centred in a scroll area on a dark background, through an
 * inner widget whose paint event calls back into the view. The page is drawn at the scale
 * PreviewState gives for the current viewport into a cached image. That image is redrawn only when
 * the page index, the scale or the report pointer differs from the last draw. A red frame marks
 * the item the state reports as the find hit. Refresh has to follow each state change so the inner
 * widget takes its new size and repaints, and Ctrl+wheel goes to onZoomWheel instead of scrolling.
 */
#include "report/ui/PreviewPageView.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace quillo {

class PreviewPageWidget : public QWidget {
 public:
  PreviewPageWidget(PreviewPageView& view) : QWidget(nullptr), view_(view) {
    setObjectName("PreviewPage");
    // PaintPage fills the whole widget first, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    view_.PaintPage(painter);
  }

 private:
  PreviewPageView& view_;
};

namespace {
constexpr int kGap = 12;  // grey round the page, pixels
}

PreviewPageView::PreviewPageView(PreviewState& state, QWidget* parent) : QScrollArea(parent), state_(state) {
  setObjectName("PreviewView");
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  page_ = new PreviewPageWidget(*this);
  setWidget(page_);
  viewport()->installEventFilter(this);
}

double PreviewPageView::CurrentScale() const {
  const TPreparedReport* report = state_.Report();
  // With no report, or a report with no pages, the scale falls back to 1.
  if (!report || report->Empty()) return 1;
  const TPreparedPage& page = report->Pages()[size_t(state_.Page())];
  const QSize view = viewport()->size();
  // Each side loses the grey gap on both edges and is held to at least 50 pixels, so even a tiny
  // viewport gives the scale a positive area.
  return state_.Scale(page, std::max(view.width() - 2 * kGap, 50), std::max(view.height() - 2 * kGap, 50),
                      logicalDpiX());
}

void PreviewPageView::Refresh() {
  const TPreparedReport* report = state_.Report();
  // 200×200 is the size with nothing to show. Otherwise the widget is the page in pixels plus kGap
  // on each side; for example, a 210 mm page at 2 pixels per mm gives 420 + 24 = 444 pixels.
  QSize size(200, 200);
  if (report && !report->Empty()) {
    const TPreparedPage& page = report->Pages()[size_t(state_.Page())];
    const double scale = CurrentScale();
    size = QSize(int(std::lround(page.width * scale)) + 2 * kGap, int(std::lround(page.height * scale)) + 2 * kGap);
  }
  page_->resize(size);
  page_->update();
}

void PreviewPageView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // Only the fit modes depend on the viewport size; a fixed percentage needs no new size on
  // resize.
  if (state_.ZoomMode() != TPreviewZoom::Percent) Refresh();
}

bool PreviewPageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      if (delta != 0 && onZoomWheel) onZoomWheel(delta > 0 ? 1 : -1);
      // The wheel event is consumed even when the delta is zero or onZoomWheel is unset, so
      // Ctrl+wheel never scrolls the page.
      return true;
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

void PreviewPageView::PaintPage(QPainter& painter) {
  painter.fillRect(page_->rect(), palette().dark());
  const TPreparedReport* report = state_.Report();
  if (!report || report->Empty()) return;
  const int index = state_.Page();
  const TPreparedPage& page = report->Pages()[size_t(index)];
  const double scale = CurrentScale();
  const QSize pixels(int(std::lround(page.width * scale)), int(std::lround(page.height * scale)));
  // The report pointer is compared too, so the same page index in a different report is drawn
  // again.
  if (cache_.isNull() || cachePage_ != index || cacheScale_ != scale || cacheReport_ != report) {
    cache_ = QImage(pixels, QImage::Format_RGB32);
    cache_.fill(Qt::white);
    QPainter image(&cache_);
    image.setRenderHint(QPainter::Antialiasing);
    image.setRenderHint(QPainter::TextAntialiasing);
    // The scale in pixels per mm, times 25.4 mm per inch, is the same scale in pixels per inch.
    renderer_.Draw(image, scale * 25.4, *report, page);
    cachePage_ = index;
    cacheScale_ = scale;
    cacheReport_ = report;
    ++rendered_;
  }
  const QPoint origin(kGap, kGap);
  // Drawn before the page and offset by 3 pixels, so only a strip below and to the right of the
  // page stays visible.
  painter.fillRect(QRect(origin + QPoint(3, 3), pixels), Qt::black);  // shadow
  painter.drawImage(origin, cache_);
  const TPreviewHit hit = state_.Hit();
  if (hit.page == index && hit.item >= 0 && hit.item < int(page.items.size())) {
    const TPreparedItem& item = page.items[size_t(hit.item)];
    // Item positions are in mm from the page corner and become pixels when multiplied by scale.
    // The frame grows 2 pixels on each side so the 2-pixel pen sits outside the item.
    const QRectF frame(origin.x() + item.x * scale, origin.y() + item.y * scale, item.w * scale, item.h * scale);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-2, -2, 2, 2));
  }
  if (onPainted) onPainted();
}

}  // namespace quillo
