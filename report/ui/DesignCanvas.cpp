#include "report/ui/DesignCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "report/qt/PageRenderer.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

QColor Color(TReportColor c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

const char* BarcodeCaption(TBarcodeKind kind) {
  switch (kind) {
    case TBarcodeKind::Code128: return "Code128";
    case TBarcodeKind::Code128B: return "Code128B";
    case TBarcodeKind::Code39: return "Code39";
    case TBarcodeKind::Ean13: return "EAN13";
    case TBarcodeKind::QrCode: return "QR";
    case TBarcodeKind::Pdf417: return "PDF417";
    case TBarcodeKind::DataMatrix: return "DataMatrix";
  }
  return "";
}

}  // namespace

DesignCanvas::DesignCanvas(TDesignerModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("DesignCanvas");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  UpdateSize();
}

void DesignCanvas::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  UpdateSize();
  update();
}

void DesignCanvas::SetBackgroundOpacity(double opacity) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  update();
}

QPointF DesignCanvas::ToPixels(double x, double y) const {
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  return {kOrigin + x * ppm, kOrigin + y * ppm};
}

QPointF DesignCanvas::ToMm(const QPointF& pixel) const {
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  return {(pixel.x() - kOrigin) / ppm, (pixel.y() - kOrigin) / ppm};
}

void DesignCanvas::UpdateSize() {
  const TReportPage& page = model_.Template().page;
  double height = page.PageHeight();
  if (!model_.Template().bands.empty()) height = std::max(height, model_.BandTop(int(model_.Template().bands.size())));
  const QPointF corner = ToPixels(page.PageWidth(), height);
  setFixedSize(int(corner.x()) + kOrigin, int(corner.y()) + kOrigin);
}

void DesignCanvas::ModelChanged() {
  UpdateSize();
  update();
  if (onChanged) onChanged();
}

const QImage& DesignCanvas::Background() {
  const TReportTemplate& t = model_.Template();
  const int index = t.page.background;
  const void* bytes = index >= 0 && index < int(t.pictures.size()) ? t.pictures[size_t(index)].get() : nullptr;
  if (index != backgroundIndex_ || bytes != backgroundBytes_) {
    background_ = QImage();
    if (bytes) {
      const std::string& data = t.pictures[size_t(index)]->bytes;
      background_.loadFromData(reinterpret_cast<const uchar*>(data.data()), int(data.size()));
    }
    backgroundIndex_ = index;
    backgroundBytes_ = bytes;
  }
  return background_;
}

void DesignCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  const TReportTemplate& t = model_.Template();
  const TReportPage& page = t.page;
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  const QRectF paper(ToPixels(0, 0), ToPixels(page.PageWidth(), page.PageHeight()));
  p.fillRect(paper, Qt::white);
  if (const QImage& background = Background(); !background.isNull()) {
    const QRectF place = BackgroundRect(page.PageWidth(), page.PageHeight(), page.backgroundLeft, page.backgroundTop,
                                        page.backgroundScale);
    p.save();
    p.setClipRect(paper);
    p.setOpacity(opacity_);
    p.drawImage(QRectF(ToPixels(place.left(), place.top()), ToPixels(place.right(), place.bottom())), background);
    p.restore();
  }
  // Margins.
  p.setPen(QPen(QColor(0x40, 0x80, 0xC0), 1, Qt::DotLine));
  p.drawRect(QRectF(ToPixels(page.marginLeft, page.marginTop),
                    ToPixels(page.PageWidth() - page.marginRight, page.PageHeight() - page.marginBottom)));
  // Bands: their area, a line under each, the caption inside at the left.
  QFont caption = font();
  caption.setPixelSize(11);
  for (int b = 0; b < int(t.bands.size()); ++b) {
    const TRectMm r = model_.BandRect(b);
    const QRectF area(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom()));
    p.fillRect(area, QColor(0xF4, 0xF8, 0xFF, 120));
    p.setPen(QPen(QColor(0x40, 0x80, 0xC0), 1, Qt::DashLine));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.setFont(caption);
    p.setPen(QColor(0x40, 0x80, 0xC0));
    const TReportBand& band = t.bands[size_t(b)];
    QString text = QString::fromUtf8(BandKindCaption(band.kind)) + ": " + QString::fromStdString(band.name);
    if (!band.dataSet.empty()) text += " (" + QString::fromStdString(band.dataSet) + ")";
    p.drawText(area.adjusted(2, 1, -2, -1), Qt::AlignRight | Qt::AlignBottom, text);
  }
  for (TObjectRef ref : model_.AllObjects()) DrawObject(p, model_.Object(ref), model_.ObjectRect(ref));
  // Selection and handles.
  const double half = TDesignerModel::kHandlePixels / 2;
  for (TObjectRef ref : model_.Selection()) {
    const TRectMm r = model_.ObjectRect(ref);
    const QRectF box(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom()));
    p.setPen(QPen(QColor(0, 0x60, 0xFF), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.normalized());
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0x60, 0xFF));
    const QPointF c = box.center();
    for (QPointF h : {box.topLeft(), QPointF(c.x(), box.top()), box.topRight(), QPointF(box.right(), c.y()),
                      box.bottomRight(), QPointF(c.x(), box.bottom()), box.bottomLeft(), QPointF(box.left(), c.y())})
      p.drawRect(QRectF(h.x() - half, h.y() - half, 2 * half, 2 * half));
  }
  if (drag_ == Drag::Rubber) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(ToPixels(pressMm_.x(), pressMm_.y()), ToPixels(lastMm_.x(), lastMm_.y())).normalized());
  }
  (void)ppm;
}

void DesignCanvas::DrawObject(QPainter& p, const TReportObject& o, const TRectMm& r) {
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  const QRectF box = QRectF(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom())).normalized();
  p.setBrush(Qt::NoBrush);
  switch (o.kind) {
    case TObjectKind::Text: {
      if (o.hasFill) p.fillRect(box, Color(o.fill));
      QFont font(QString::fromStdString(o.font.name));
      font.setPixelSize(std::max(1, int(std::lround(o.font.size * 25.4 / 72 * ppm))));
      font.setBold(o.font.bold);
      font.setItalic(o.font.italic);
      font.setUnderline(o.font.underline);
      p.setFont(font);
      p.setPen(Color(o.font.color));
      int flags = o.align == THAlign::Left ? Qt::AlignLeft : o.align == THAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
      flags |= o.valign == TVAlign::Top ? Qt::AlignTop : o.valign == TVAlign::Middle ? Qt::AlignVCenter : Qt::AlignBottom;
      if (o.wrap) flags |= Qt::TextWordWrap;
      p.save();
      p.setClipRect(box);
      if (o.rotation != 0) {
        p.translate(box.center());
        p.rotate(-o.rotation);
        const QRectF turned = (o.rotation == 90 || o.rotation == 270) ? QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width())
                                                                      : QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        p.drawText(turned, flags, QString::fromStdString(o.text));
      } else {
        p.drawText(box, flags, QString::fromStdString(o.text));
      }
      p.restore();
      // Objects without a frame still show where they are.
      p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
      p.drawRect(box);
      break;
    }
    case TObjectKind::Line:
      p.setPen(QPen(Color(o.lineColor), std::max(1.0, o.lineWidth * ppm)));
      p.drawLine(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom()));
      return;
    case TObjectKind::Rectangle:
      if (o.hasFill) p.fillRect(box, Color(o.fill));
      p.setPen(QPen(Color(o.lineColor), std::max(1.0, o.lineWidth * ppm)));
      p.drawRect(box);
      return;
    case TObjectKind::Picture: {
      const auto& pictures = model_.Template().pictures;
      QImage image;
      if (o.picture >= 0 && o.picture < int(pictures.size()))
        image.loadFromData(reinterpret_cast<const uchar*>(pictures[size_t(o.picture)]->bytes.data()),
                           int(pictures[size_t(o.picture)]->bytes.size()));
      if (!image.isNull()) {
        p.drawImage(box, image);
      } else {
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawText(box, Qt::AlignCenter, "图片");
      }
      p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
      p.drawRect(box);
      break;
    }
    case TObjectKind::Barcode: {
      // Bars as a pattern: the real bars are made when the report is prepared.
      p.setPen(Qt::NoPen);
      p.setBrush(Color(o.lineColor));
      const double textHeight = o.showText ? std::min(box.height() / 3, 4 * ppm) : 0;
      for (double x = box.left(); x < box.right() - 1; x += 4) {
        const double w = (int(x) / 4) % 3 == 0 ? 2 : 1;
        p.drawRect(QRectF(x, box.top(), w, box.height() - textHeight));
      }
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      QFont font;
      font.setPixelSize(std::max(8, int(textHeight * 0.8)));
      p.setFont(font);
      if (o.showText)
        p.drawText(QRectF(box.left(), box.bottom() - textHeight, box.width(), textHeight), Qt::AlignCenter,
                   QString::fromUtf8(BarcodeCaption(o.symbology)) + " " + QString::fromStdString(o.text));
      break;
    }
    case TObjectKind::CheckBox:
      p.setPen(QPen(Qt::black, 1));
      p.drawRect(box);
      p.drawLine(box.topLeft(), box.bottomRight());
      p.drawLine(box.topRight(), box.bottomLeft());
      break;
  }
  if (o.frame.Any() && o.kind != TObjectKind::Rectangle) {
    p.setPen(QPen(Color(o.frame.color), std::max(1.0, o.frame.width * ppm)));
    if (o.frame.left) p.drawLine(box.topLeft(), box.bottomLeft());
    if (o.frame.top) p.drawLine(box.topLeft(), box.topRight());
    if (o.frame.right) p.drawLine(box.topRight(), box.bottomRight());
    if (o.frame.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
  }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  pressMm_ = lastMm_ = ToMm(event->position());
  if (tool_) {
    const TObjectKind kind = *tool_;
    GuardedSlot([&] { model_.AddObject(kind, model_.Snap(pressMm_.x()), model_.Snap(pressMm_.y())); });
    tool_.reset();
    ModelChanged();
    return;
  }
  const TDesignHit hit = model_.HitTest(pressMm_.x(), pressMm_.y(), zoom_);
  const bool add = event->modifiers() & Qt::ShiftModifier;
  if (hit.object && hit.handle != TDesignHandle::Body && hit.handle != TDesignHandle::None) {
    drag_ = Drag::Resize;
    handle_ = hit.handle;
    dragObject_ = *hit.object;
    model_.BeginEdit();
  } else if (hit.object) {
    if (!model_.IsSelected(*hit.object)) model_.Select(*hit.object, add);
    drag_ = Drag::Move;
    dragObject_ = *hit.object;
    dragStart_ = model_.ObjectRect(dragObject_);
    model_.BeginEdit();
  } else {
    if (!add) model_.ClearSelection();
    drag_ = Drag::Rubber;
  }
  ModelChanged();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF mm = ToMm(event->position());
  if (drag_ == Drag::None) {
    const TDesignHit hit = model_.HitTest(mm.x(), mm.y(), zoom_);
    switch (hit.handle) {
      case TDesignHandle::TopLeft: case TDesignHandle::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
      case TDesignHandle::TopRight: case TDesignHandle::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
      case TDesignHandle::Top: case TDesignHandle::Bottom: setCursor(Qt::SizeVerCursor); break;
      case TDesignHandle::Left: case TDesignHandle::Right: setCursor(Qt::SizeHorCursor); break;
      case TDesignHandle::Body: setCursor(Qt::SizeAllCursor); break;
      case TDesignHandle::None: setCursor(tool_ ? Qt::CrossCursor : Qt::ArrowCursor); break;
    }
    return;
  }
  if (drag_ == Drag::Move) {
    // The dragged object follows the mouse (on the grid when snapping);
    // the rest of the selection keeps its distance to it.
    const TRectMm now = model_.ObjectRect(dragObject_);
    const double x = model_.Snap(dragStart_.x + mm.x() - pressMm_.x());
    const double y = model_.Snap(dragStart_.y + mm.y() - pressMm_.y());
    model_.MoveSelection(RoundMm(x - now.x), RoundMm(y - now.y));
  } else if (drag_ == Drag::Resize) {
    model_.Resize(dragObject_, handle_, mm.x() - lastMm_.x(), mm.y() - lastMm_.y());
  }
  lastMm_ = mm;
  ModelChanged();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  if (drag_ == Drag::Rubber) {
    const QPointF mm = ToMm(event->position());
    if (std::abs(mm.x() - pressMm_.x()) > 0.5 || std::abs(mm.y() - pressMm_.y()) > 0.5)
      model_.SelectInRect({pressMm_.x(), pressMm_.y(), mm.x() - pressMm_.x(), mm.y() - pressMm_.y()},
                          event->modifiers() & Qt::ShiftModifier);
  } else {
    mouseMoveEvent(event);
    model_.EndEdit();
  }
  drag_ = Drag::None;
  ModelChanged();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF mm = ToMm(event->position());
  const TDesignHit hit = model_.HitTest(mm.x(), mm.y(), zoom_);
  if (hit.object && onEditObject) onEditObject(*hit.object);
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
  const double step = event->modifiers() & Qt::ShiftModifier ? 1.0 : 0.1;
  switch (event->key()) {
    case Qt::Key_Left: model_.MoveSelection(-step, 0); break;
    case Qt::Key_Right: model_.MoveSelection(step, 0); break;
    case Qt::Key_Up: model_.MoveSelection(0, -step); break;
    case Qt::Key_Down: model_.MoveSelection(0, step); break;
    case Qt::Key_Delete: model_.DeleteSelection(); break;
    default: QWidget::keyPressEvent(event); return;
  }
  ModelChanged();
}

}  // namespace quillo
