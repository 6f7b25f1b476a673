/*
 * Draws the template as a page at the current zoom and turns mouse and key input into
 * TDesignerModel edits. Positions convert between millimetres and pixels through
 * PixelsPerMm(zoom), with the page's corner kOrigin pixels in from the widget's corner. A press
 * picks one drag mode (Create, Resize, Move or Rubber), moves update it, and the release commits
 * it; Move and Resize are bracketed by BeginEdit and EndEdit. Every change goes through
 * ModelChanged, which resizes the widget, repaints and calls onChanged.
 */
#include "report/ui/DesignCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "report/ObjectItems.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

// Red sits in bits 16–23, green in 8–15 and blue in 0–7: 0xFF8000 gives (255, 128, 0). Higher bits
// are ignored.
QColor Color(TReportColor c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

}  // namespace

DesignCanvas::DesignCanvas(TDesignerModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("DesignCanvas");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  UpdateSize();
}

void DesignCanvas::SetZoom(double zoom) {
  // The zoom is held between 0.25 and 4, and the widget is resized because its pixel size depends
  // on the zoom.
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
  // BandTop at the band count is the position just past the last band, so the canvas grows when
  // the bands reach beyond the page.
  if (!model_.Template().bands.empty()) height = std::max(height, model_.BandTop(int(model_.Template().bands.size())));
  const QPointF corner = ToPixels(page.PageWidth(), height);
  // kOrigin is added again after the far corner, giving the same margin on the right and bottom as
  // on the top and left.
  setFixedSize(int(corner.x()) + kOrigin, int(corner.y()) + kOrigin);
}

void DesignCanvas::ModelChanged() {
  UpdateSize();
  update();
  if (onChanged) onChanged();
}

// The decoded background is cached by picture index and picture pointer and decoded again only
// when either changes. It is a null image when the index is out of range or the bytes fail to
// decode.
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

// Paints in layers: grey surround, white paper, the background clipped to the paper at the chosen
// opacity, margins, band areas, objects, band captions above the objects, selection handles, and
// last the drag feedback.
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
  // Bands: their area and a line under each (their captions come after the objects).
  QFont caption = font();
  caption.setPixelSize(11);
  for (int b = 0; b < int(t.bands.size()); ++b) {
    const TRectMm r = model_.BandRect(b);
    const QRectF area(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom()));
    p.fillRect(area, QColor(0xF4, 0xF8, 0xFF, 120));
    p.setPen(QPen(QColor(0x40, 0x80, 0xC0), 1, Qt::DashLine));
    p.drawLine(area.bottomLeft(), area.bottomRight());
  }
  for (TObjectRef ref : model_.AllObjects()) DrawObject(p, model_.Object(ref), model_.ObjectRect(ref));
  // Band captions over the objects, on a light tag, so no filled cell hides them.
  p.setFont(caption);
  for (int b = 0; b < int(t.bands.size()); ++b) {
    const TRectMm r = model_.BandRect(b);
    const QRectF area(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom()));
    const TReportBand& band = t.bands[size_t(b)];
    QString text = QString::fromUtf8(BandKindCaption(band.kind)) + ": " + QString::fromStdString(band.name);
    if (!band.dataSet.empty()) text += " (" + QString::fromStdString(band.dataSet) + ")";
    // The tag is the text's bounds padded by 3 px horizontally and 1 px vertically, anchored 1 px
    // inside the band's bottom-right corner.
    QRectF tag = p.fontMetrics().boundingRect(text).adjusted(-3, -1, 3, 1);
    tag.moveBottomRight(area.bottomRight() - QPointF(1, 1));
    p.fillRect(tag, QColor(0xF4, 0xF8, 0xFF, 220));
    p.setPen(QColor(0x40, 0x80, 0xC0));
    p.drawText(tag, Qt::AlignCenter, text);
  }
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
    // Eight handles: the four corners and the four edge midpoints, clockwise from the top-left.
    for (QPointF h : {box.topLeft(), QPointF(c.x(), box.top()), box.topRight(), QPointF(box.right(), c.y()),
                      box.bottomRight(), QPointF(c.x(), box.bottom()), box.bottomLeft(), QPointF(box.left(), c.y())})
      p.drawRect(QRectF(h.x() - half, h.y() - half, 2 * half, 2 * half));
  }
  // While creating with the line tool, a dashed line runs from the press to the pointer. Other
  // creations show a dashed rectangle, and rubber-band selection a dotted one.
  if (drag_ == Drag::Create && tool_ == TObjectKind::Line) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(ToPixels(pressMm_.x(), pressMm_.y()), ToPixels(lastMm_.x(), lastMm_.y()));
  } else if (drag_ == Drag::Rubber || drag_ == Drag::Create) {
    p.setPen(QPen(Qt::black, 1, drag_ == Drag::Create ? Qt::DashLine : Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(ToPixels(pressMm_.x(), pressMm_.y()), ToPixels(lastMm_.x(), lastMm_.y())).normalized());
  }
  (void)ppm;
}

// Text and barcodes are drawn as they print. Line widths convert from millimetres to pixels, with
// at least 1 pixel. Text, Line, Rectangle and Barcode return early; Picture and CheckBox fall
// through to the frame drawing, which rectangles skip in any case.
void DesignCanvas::DrawObject(QPainter& p, const TReportObject& o, const TRectMm& r) {
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  const QRectF box = QRectF(ToPixels(r.x, r.y), ToPixels(r.Right(), r.Bottom())).normalized();
  p.setBrush(Qt::NoBrush);
  switch (o.kind) {
    case TObjectKind::Text:
      DrawPrinted(p, o, r);
      // Objects without a frame still show where they are.
      p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(box);
      return;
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
      // An out-of-range index or undecodable bytes leave the image null, and the box shows a
      // caption instead.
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
    case TObjectKind::Barcode:
      DrawPrinted(p, o, r);
      return;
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

// Builds a TPreparedItem as the prepared report would hold one and draws it with the print
// renderer. The painter is moved to the page origin and scaled by ppm, so the renderer works in
// millimetres exactly as it does on paper.
void DesignCanvas::DrawPrinted(QPainter& p, const TReportObject& o, const TRectMm& r) {
  TPreparedItem item;
  item.kind = o.kind;
  item.x = r.x, item.y = r.y, item.w = r.w, item.h = r.h;
  item.rotation = o.rotation;
  item.font = o.font;
  if (o.kind == TObjectKind::Text) {
    // The template's own text, fitted to the box as the printer fits it.
    TFittedText fit = FitText(measurer_, o, o.text);
    item.font = fit.font;
    item.lines = std::move(fit.lines);
    item.lineHeight = fit.lineHeight;
    item.align = o.align;
    item.valign = o.valign;
    item.frame = o.frame;
    item.hasFill = o.hasFill;
    item.fill = o.fill;
  } else {
    // The real symbol; a linear code of an expression shows sample digits.
    const bool matrix = IsMatrixCode(o.symbology);
    // A text containing '[' is taken as an expression, and linear codes show fixed sample digits
    // instead. Matrix codes encode the text as it stands and never show a caption.
    const std::string data = !matrix && o.text.find('[') != std::string::npos ? "123456789012" : o.text;
    const bool withText = o.showText && !matrix;
    const double textHeight = withText ? measurer_.LineHeight(o.font) : 0;
    // At 90 or 270 degrees the symbol is laid out in the unrotated frame, so the box's height and
    // width are swapped.
    const bool sideways = o.rotation == 90 || o.rotation == 270;
    item.barcode = MakeBarcode(o.symbology, data, sideways ? r.h : r.w, sideways ? r.w : r.h, o.moduleWidth, withText,
                               textHeight);
    if (withText) item.barcode.text = o.text;
    item.lineHeight = textHeight;
    item.lineColor = o.lineColor;
  }
  p.save();
  p.translate(ToPixels(0, 0));
  const double ppm = TDesignerModel::PixelsPerMm(zoom_);
  p.scale(ppm, ppm);
  renderer_.DrawItem(p, noPictures_, item);
  p.restore();
}

// Snaps both corners to the model's grid. Example: press at (10, 20) and release at (5, 28) give w
// = -5 and h = 8, so a non-line object is placed at (5, 20) with size 5 × 8. Resetting tool_
// afterwards means each tool choice places one object.
void DesignCanvas::PlaceNewObject(const QPointF& mm) {
  const TObjectKind kind = *tool_;
  const double x0 = model_.Snap(pressMm_.x()), y0 = model_.Snap(pressMm_.y());
  double w = model_.Snap(mm.x()) - x0, h = model_.Snap(mm.y()) - y0;
  GuardedSlot([&] {
    if (kind == TObjectKind::Line) {
      // A line runs from the press to the release, straight when nearly so.
      if (std::abs(h) < 1) h = 0;
      if (std::abs(w) < 1) w = 0;
      model_.AddObject(kind, x0, y0, w, h);
    } else if (std::abs(w) >= 1 && std::abs(h) >= 1) {
      model_.AddObject(kind, std::min(x0, x0 + w), std::min(y0, y0 + h), std::abs(w), std::abs(h));
    } else {
      model_.AddObject(kind, x0, y0);  // a click: the kind's default size
    }
  });
  tool_.reset();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  // Press and last points start equal, so a click without movement is a zero-sized drag.
  pressMm_ = lastMm_ = ToMm(event->position());
  if (tool_) {
    drag_ = Drag::Create;  // the object is placed when the button comes up
    return;
  }
  const TDesignHit hit = model_.HitTest(pressMm_.x(), pressMm_.y(), zoom_);
  const bool add = event->modifiers() & Qt::ShiftModifier;
  // A handle resizes only the hit object. The body moves the selection, selecting the hit object
  // first unless it is already selected, so an existing group moves together. Empty space starts a
  // rubber band and clears the selection unless Shift is held.
  if (hit.object && hit.handle != TDesignHandle::Body && hit.handle != TDesignHandle::None) {
    drag_ = Drag::Resize;
    handle_ = hit.handle;
    dragObject_ = *hit.object;
    model_.BeginEdit();
  } else if (hit.object) {
    if (!model_.IsSelected(*hit.object)) model_.Select(*hit.object, add);
    drag_ = Drag::Move;
    dragObject_ = *hit.object;
    // The object's rectangle at the press is the origin for absolute tracking during the move.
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
  if (drag_ == Drag::Create) {
    lastMm_ = mm;
    update();
    return;
  }
  if (drag_ == Drag::Move) {
    // The dragged object follows the mouse (on the grid when snapping);
    // the rest of the selection keeps its distance to it.
    const TRectMm now = model_.ObjectRect(dragObject_);
    // The target comes from the start position plus the total mouse offset, not from per-event
    // steps, so snapping never accumulates. Example: start x 30, press at 32 and mouse at 35.4
    // give Snap(33.4); the selection then moves by that minus the current x.
    const double x = model_.Snap(dragStart_.x + mm.x() - pressMm_.x());
    const double y = model_.Snap(dragStart_.y + mm.y() - pressMm_.y());
    model_.MoveSelection(RoundMm(x - now.x), RoundMm(y - now.y));
  } else if (drag_ == Drag::Resize) {
    // Resizing takes the step since the previous event; lastMm_ is updated below for the next
    // step.
    model_.Resize(dragObject_, handle_, mm.x() - lastMm_.x(), mm.y() - lastMm_.y());
  }
  lastMm_ = mm;
  ModelChanged();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  if (drag_ == Drag::Create) {
    drag_ = Drag::None;
    if (tool_) PlaceNewObject(ToMm(event->position()));
    ModelChanged();
    return;
  }
  if (drag_ == Drag::Rubber) {
    const QPointF mm = ToMm(event->position());
    // Moving less than 0.5 mm on both axes counts as a click and selects nothing, leaving the
    // selection as the press left it.
    if (std::abs(mm.x() - pressMm_.x()) > 0.5 || std::abs(mm.y() - pressMm_.y()) > 0.5)
      model_.SelectInRect({pressMm_.x(), pressMm_.y(), mm.x() - pressMm_.x(), mm.y() - pressMm_.y()},
                          event->modifiers() & Qt::ShiftModifier);
  } else {
    // Applies the release position as a last move before EndEdit closes the edit begun at the
    // press.
    mouseMoveEvent(event);
    model_.EndEdit();
  }
  drag_ = Drag::None;
  ModelChanged();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF mm = ToMm(event->position());
  const TDesignHit hit = model_.HitTest(mm.x(), mm.y(), zoom_);
  // Editing is handed to the owner through onEditObject; nothing happens over empty space or with
  // no handler.
  if (hit.object && onEditObject) onEditObject(*hit.object);
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
  // Arrow keys move the selection 0.1 mm, or 1 mm with Shift. Other keys go to QWidget and skip
  // ModelChanged.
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
