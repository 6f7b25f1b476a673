/*
 * Draws a prepared page through a QPainter working in millimetres. Draw scales the painter from mm
 * to device pixels, records that transform and the barcode dot grid for the page, applies the
 * print offsets, then draws the optional background and each item by its kind. Text and barcode
 * items are drawn inside a box turned by EnterRotatedBox. Barcode bars are first snapped to whole
 * dots by DrawBarsOnDots and fall back to scaled rectangles when no grid lines up. FontOf keeps
 * the last reference font and its ascent, which text and barcode captions share, and pictures are
 * decoded once through the picture cache.
 */
#include "report/qt/PageRenderer.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "report/qt/ReportFonts.h"

namespace quillo {
namespace {

// Moves the painter so that the item's content box, before its anticlockwise
// rotation, starts at (0, 0); returns that box's width and height.
QSizeF EnterRotatedBox(QPainter& p, const TPreparedItem& item) {
  // Qt's positive angles turn clockwise on a y-down page, so an anticlockwise quarter turn is
  // rotate(-90) from the bottom-left corner. Turned boxes swap width and height: a 20 × 10 mm item
  // at 90 gives a box 10 wide and 20 tall. Any rotation other than 90, 180 or 270 is drawn
  // unturned.
  switch (item.rotation) {
    case 90:
      p.translate(item.x, item.y + item.h);
      p.rotate(-90);
      return {item.h, item.w};
    case 180:
      p.translate(item.x + item.w, item.y + item.h);
      p.rotate(180);
      return {item.w, item.h};
    case 270:
      p.translate(item.x + item.w, item.y);
      p.rotate(90);
      return {item.h, item.w};
    default:
      p.translate(item.x, item.y);
      return {item.w, item.h};
  }
}

// Square caps close the corners of frames; a line item ends where it ends.
QPen SolidPen(TReportColor color, double width, Qt::PenCapStyle cap = Qt::SquareCap) {
  QPen pen(ReportQColor(color), width);
  pen.setCapStyle(cap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Fills the unrotated footprint before any text, bars or frame, so those are drawn over it.
void DrawFill(QPainter& p, const TPreparedItem& item) {
  if (item.hasFill) p.fillRect(QRectF(item.x, item.y, item.w, item.h), ReportQColor(item.fill));
}

void DrawFrame(QPainter& p, const TReportFrame& frame, const QRectF& box) {
  // A zero width is skipped here because a zero-width QPen would draw a one-pixel cosmetic line.
  if (!frame.Any() || frame.width <= 0) return;
  p.save();
  p.setPen(SolidPen(frame.color, frame.width));
  if (frame.left) p.drawLine(box.topLeft(), box.bottomLeft());
  if (frame.top) p.drawLine(box.topLeft(), box.topRight());
  if (frame.right) p.drawLine(box.topRight(), box.bottomRight());
  if (frame.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
  p.restore();
}

// A 0.2 mm box with both diagonals, drawn in place of a picture that did not decode or a barcode
// placeholder.
void DrawCross(QPainter& p, const QRectF& box, TReportColor color) {
  p.save();
  p.setPen(SolidPen(color, 0.2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box);
  p.drawLine(box.topLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomLeft());
  p.restore();
}

// One line of text at the reference resolution: x from the box's left, top
// of the line box at top (both mm), aligned across width.
void DrawLine(QPainter& p, QtTextMeasurer& measurer, const QFont& font, double ascent, const QString& text,
              THAlign align, double width, double top, TReportColor color) {
  // Left-aligned text starts at 0; otherwise the measured width decides. For a 50 mm box and a 30
  // mm line, Center starts at 10 mm and Right at 20 mm. A line wider than the box starts left of
  // 0.
  double x = 0;
  if (align != THAlign::Left) {
    const double lineWidth = measurer.ReferenceWidth(font, text) / kReferenceUnitsPerMm;
    x = align == THAlign::Center ? (width - lineWidth) / 2 : width - lineWidth;
  }
  p.save();
  // The font is sized in reference units, so the painter is scaled down for the draw and the mm
  // positions are multiplied back up. The ascent is added because drawText takes the baseline.
  p.scale(1 / kReferenceUnitsPerMm, 1 / kReferenceUnitsPerMm);
  p.setFont(font);
  p.setPen(ReportQColor(color));
  p.drawText(QPointF(x * kReferenceUnitsPerMm, top * kReferenceUnitsPerMm + ascent), text);
  p.restore();
}

}  // namespace

QColor ReportQColor(TReportColor color) {
  // The colour is packed as 0xRRGGBB and any bits above the low 24 are ignored; 0xFF0000 gives
  // (255, 0, 0).
  return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF));
}

QSize PagePixels(const TPreparedPage& page, double dpi) {
  // Uses 25.4 mm to the inch, so 210 mm at 300 dpi gives 2480.3, rounded to 2480 pixels. A size of
  // zero or less still gives one pixel.
  return QSize(std::max(1, int(std::lround(page.width * dpi / 25.4))),
               std::max(1, int(std::lround(page.height * dpi / 25.4))));
}

QRectF BackgroundRect(double pageWidth, double pageHeight, double left, double top, double scale) {
  // scale is a percentage: a 210 × 297 page at 50 gives a 105 × 148.5 mm picture with its corner
  // at (left, top).
  return QRectF(left, top, pageWidth * scale / 100, pageHeight * scale / 100);
}

const QFont& PageRenderer::FontOf(const TReportFont& font) {
  // haveFont_ covers the first call, where a default lastFont_ could match the requested font.
  // Only the previous font is kept, so alternating fonts rebuild the QFont each time.
  if (!haveFont_ || !(font == lastFont_)) {
    lastFont_ = font;
    lastQFont_ = ReferenceFont(font);
    fontAscent_ = QFontMetricsF(lastQFont_).ascent();
    haveFont_ = true;
  }
  return lastQFont_;
}

void PageRenderer::Draw(QPainter& painter, double dpi, const TPreparedReport& report, const TPreparedPage& page,
                        const TPageDrawOptions& options) {
  // Everything changed here is undone by the matching restore, so the caller gets its painter back
  // unchanged.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(dpi / 25.4, dpi / 25.4);
  // This is taken before the offsets are applied, so the barcode dot grid starts at the paper's
  // corner and not at the shifted page.
  pageToDevice_ = painter.worldTransform();
  dotDpi_ = options.dotDpi;
  painter.translate(options.offsetLeft, options.offsetTop);
  if (options.drawBackground) DrawBackground(painter, report, page);
  for (const TPreparedItem& item : page.items) DrawItem(painter, report, item);
  // Reset so DrawItem called outside Draw lays its barcode modules on device pixels.
  dotDpi_ = 0;
  painter.restore();
}

void PageRenderer::DrawBackground(QPainter& p, const TPreparedReport& report, const TPreparedPage& page) {
  // A negative index means the page has no background. An index beyond the report's pictures is
  // ignored in the same way.
  if (page.background < 0 || size_t(page.background) >= report.Pictures().size()) return;
  const QImage& image = pictures_.Get(report.Pictures()[size_t(page.background)]);
  if (image.isNull()) return;
  p.save();
  // The background may be offset or scaled past the page, so it is clipped to the paper.
  p.setClipRect(QRectF(0, 0, page.width, page.height), Qt::IntersectClip);
  p.drawImage(BackgroundRect(page.width, page.height, page.backgroundLeft, page.backgroundTop, page.backgroundScale),
              image);
  p.restore();
}

void PageRenderer::DrawItem(QPainter& p, const TPreparedReport& report, const TPreparedItem& item) {
  switch (item.kind) {
    case TObjectKind::Text:
      DrawText(p, item);
      break;
    case TObjectKind::Line:
      // Square caps would stretch the line past its end points, so flat caps are used. A width of
      // zero or less draws nothing.
      if (item.lineWidth > 0) {
        p.save();
        p.setPen(SolidPen(item.lineColor, item.lineWidth, Qt::FlatCap));
        p.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y + item.h));
        p.restore();
      }
      break;
    case TObjectKind::Rectangle: {
      const QRectF box(item.x, item.y, item.w, item.h);
      // The fill comes first so the outline lies over it. The pen is centred on the edge, so half
      // its width falls outside the item.
      DrawFill(p, item);
      if (item.lineWidth > 0) {
        p.save();
        p.setPen(SolidPen(item.lineColor, item.lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        p.restore();
      }
      break;
    }
    case TObjectKind::Picture:
      DrawPicture(p, report, item);
      break;
    case TObjectKind::Barcode:
      DrawBarcode(p, item);
      break;
    case TObjectKind::CheckBox:
      DrawCheckBox(p, item);
      break;
  }
}

void PageRenderer::DrawText(QPainter& p, const TPreparedItem& item) {
  DrawFill(p, item);
  // The fill and frame are drawn even when there are no lines.
  if (!item.lines.empty()) {
    p.save();
    const QSizeF box = EnterRotatedBox(p, item);
    // Nothing of the text leaves its box.
    p.setClipRect(QRectF(QPointF(0, 0), box), Qt::IntersectClip);
    const QFont& font = FontOf(item.font);
    // The block is placed by its total height. With a 20 mm box and 3 lines of 5 mm, Middle starts
    // at 2.5 mm and Bottom at 5 mm. Text taller than the box starts above 0 and the clip trims it.
    const double total = double(item.lines.size()) * item.lineHeight;
    double top = 0;
    if (item.valign == TVAlign::Middle) top = (box.height() - total) / 2;
    if (item.valign == TVAlign::Bottom) top = box.height() - total;
    for (const std::string& line : item.lines) {
      // Empty lines still take their height.
      if (!line.empty())
        DrawLine(p, measurer_, font, fontAscent_, QString::fromStdString(line), item.align, box.width(), top,
                 item.font.color);
      top += item.lineHeight;
    }
    p.restore();
  }
  // The frame is drawn after the restore, so it is unrotated and unclipped and lies on the item's
  // page footprint.
  DrawFrame(p, item.frame, QRectF(item.x, item.y, item.w, item.h));
}

void PageRenderer::DrawPicture(QPainter& p, const TPreparedReport& report, const TPreparedItem& item) {
  const QRectF box(item.x, item.y, item.w, item.h);
  // An index outside the report's pictures draws neither image nor cross, only the frame.
  if (item.picture >= 0 && size_t(item.picture) < report.Pictures().size()) {
    const QImage& image = pictures_.Get(report.Pictures()[size_t(item.picture)]);
    if (image.isNull()) {
      DrawCross(p, box, kBlack);
    } else {
      // Natural size from the picture's resolution, 96 dpi when it has none.
      const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
      // dotsPerMeter / 1000 gives dots per mm. At the 96 dpi default (about 3.78 per mm), a
      // 378-pixel-wide image is about 100 mm wide.
      const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 1000.0 : 96 / 25.4;
      QSizeF size(image.width() / dpmX, image.height() / dpmY);
      if (item.stretch) {
        // KeepAspectRatio fits the whole picture inside the box: 100 × 50 mm into 40 × 40 becomes
        // 40 × 20. Without stretch the natural size is kept, and the clip trims anything larger
        // than the box.
        size = item.keepAspect ? size.scaled(box.size(), Qt::KeepAspectRatio) : box.size();
      }
      QPointF at = box.topLeft();
      if (item.center) at += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
      p.save();
      p.setClipRect(box, Qt::IntersectClip);
      p.drawImage(QRectF(at, size), image);
      p.restore();
    }
  }
  DrawFrame(p, item.frame, box);
}

void PageRenderer::DrawBarcode(QPainter& p, const TPreparedItem& item) {
  // A placeholder draws only a crossed box in the line colour, with no bars and no text.
  if (item.barcode.placeholder) {
    DrawCross(p, QRectF(item.x, item.y, item.w, item.h), item.lineColor);
    return;
  }
  p.save();
  const QSizeF box = EnterRotatedBox(p, item);
  // Bars edge to edge without antialiased seams between neighbours.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor color = ReportQColor(item.lineColor);
  // The fallback draws the bars in the box's own mm, scaled by the painter.
  if (!DrawBarsOnDots(p, item.barcode, box, color))
    for (const TBarRect& bar : item.barcode.bars) p.fillRect(QRectF(bar.x, bar.y, bar.w, bar.h), color);
  // Antialiasing is switched back on so the caption text is smoothed.
  p.setRenderHint(QPainter::Antialiasing, true);
  if (!item.barcode.text.empty()) {
    const QFont& font = FontOf(item.font);
    DrawLine(p, measurer_, font, fontAscent_, QString::fromStdString(item.barcode.text), THAlign::Center, box.width(),
             item.barcode.textTop, item.font.color);
  }
  p.restore();
}

bool PageRenderer::DrawBarsOnDots(QPainter& p, const TBarcodeGeometry& g, const QSizeF& box, const QColor& color) {
  // A zero module or column count gives no dot sizes to work from, so the scaled fallback is used.
  if (g.module <= 0 || g.columns <= 0) return false;
  // The box (mm, before rotation) in dots, and the dots back to the device.
  QTransform boxToDots = p.worldTransform();
  QTransform dotsToDevice;
  if (dotDpi_ > 0) {
    const double dotsPerMm = dotDpi_ / 25.4;
    boxToDots = boxToDots * pageToDevice_.inverted() * QTransform::fromScale(dotsPerMm, dotsPerMm);
    dotsToDevice = QTransform::fromScale(1 / dotsPerMm, 1 / dotsPerMm) * pageToDevice_;
  }
  const QPointF origin = boxToDots.map(QPointF(0, 0));
  const QPointF ux = boxToDots.map(QPointF(1, 0)) - origin;  // dots per mm along the box's width
  const QPointF uy = boxToDots.map(QPointF(0, 1)) - origin;  // and its height
  // Straight means the box axes lie along the dot grid. Turned means they are swapped, as at 90 or
  // 270. Any other angle or shear has no grid to snap to.
  const bool straight = std::abs(ux.y()) < 1e-9 && std::abs(uy.x()) < 1e-9;
  const bool turned = std::abs(ux.x()) < 1e-9 && std::abs(uy.y()) < 1e-9;
  if (!straight && !turned) return false;
  const double dotsX = std::hypot(ux.x(), ux.y()), dotsY = std::hypot(uy.x(), uy.y());
  if (dotsX <= 0 || dotsY <= 0) return false;

  // Dots per module: the module rounded to whole dots, fewer when the symbol
  // would outgrow its box.
  const int roomX = int(std::floor(box.width() * dotsX + 1e-6));
  const int roomY = int(std::floor(box.height() * dotsY + 1e-6));
  // Not even one dot a module fits (a small preview): drawn to scale instead.
  if (g.columns > roomX || g.rows > roomY) return false;
  // For example, a 0.33 mm module at 8 dots per mm rounds to 3 dots. With 95 columns in 280 dots
  // of room, 285 would not fit, so it drops to 280 / 95 = 2 dots.
  int across = std::max(1, int(std::lround(g.module * dotsX)));
  if (g.columns * across > roomX) across = roomX / g.columns;
  int down = across;
  // rows above 0 marks a two-dimensional symbol, which keeps square modules. Linear codes keep bar
  // heights at the box's own scale.
  if (g.rows > 0) {
    down = std::max(1, int(std::lround(g.module * dotsY)));
    if (g.rows * down > roomY) down = roomY / g.rows;
    across = down = std::min(across, down);  // square modules
  }
  // The symbol's corner is rounded to a whole dot so every bar edge falls on the grid.
  const QPointF start(std::round(origin.x()), std::round(origin.y()));
  const QPointF ex = ux / dotsX, ey = uy / dotsY;  // one dot along the box's width and height
  p.save();
  // setTransform replaces the world transform, so the points built in dots reach the device only
  // through dotsToDevice.
  p.setTransform(dotsToDevice);
  for (const TBarRect& bar : g.bars) {
    // Bar edges are rounded to whole modules and then multiplied by the dots per module. With a
    // 0.33 mm module, an edge at 0.66 mm is module 2, which is dot 6 at 3 dots per module.
    const double x0 = double(std::lround(bar.x / g.module) * across);
    const double x1 = double(std::lround((bar.x + bar.w) / g.module) * across);
    double y0, y1;
    if (g.rows > 0) {
      y0 = double(std::lround(bar.y / g.module) * down);
      y1 = double(std::lround((bar.y + bar.h) / g.module) * down);
    } else {
      y0 = std::round(bar.y * dotsY);
      y1 = std::round((bar.y + bar.h) * dotsY);
    }
    // Swapped or mirrored axes can give corners in either order, so normalized() makes the width
    // and height positive.
    p.fillRect(QRectF(start + ex * x0 + ey * y0, start + ex * x1 + ey * y1).normalized(), color);
  }
  p.restore();
  return true;
}

void PageRenderer::DrawCheckBox(QPainter& p, const TPreparedItem& item) {
  const QRectF box(item.x, item.y, item.w, item.h);
  if (item.checked) {
    // The cross spans 70 % of the shorter side and is centred. Its pen is 8 % of that side, but
    // never under 0.2 mm. A 5 mm box gets a 3.5 mm cross with a 0.4 mm pen.
    const double side = std::min(item.w, item.h);
    const QRectF mark(box.center().x() - side * 0.35, box.center().y() - side * 0.35, side * 0.7, side * 0.7);
    p.save();
    p.setPen(SolidPen(item.lineColor, std::max(0.2, side * 0.08)));
    p.drawLine(mark.topLeft(), mark.bottomRight());
    p.drawLine(mark.topRight(), mark.bottomLeft());
    p.restore();
  }
  DrawFrame(p, item.frame, box);
}

}  // namespace quillo
