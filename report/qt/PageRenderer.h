#pragma once
// Draws one prepared page into any QPainter (image, PDF writer, printer,
// preview): texts as prepared (lines, alignment, rotation, frames, fills),
// lines and rectangles, pictures, barcodes as filled rectangles with their
// text line, check boxes, and the background picture (at its offset and
// scale) when asked. Positions are millimetres from the page's top-left
// corner; the print offsets move the whole page.
#include <QPainter>

#include "report/PreparedReport.h"
#include "report/qt/PictureCache.h"
#include "report/qt/QtTextMeasurer.h"

namespace quillo {

struct TPageDrawOptions {
  double offsetLeft = 0;  // mm
  double offsetTop = 0;
  bool drawBackground = true;
};

class PageRenderer {
 public:
  // dpi: the device pixels per inch of the painter's untransformed coordinates.
  void Draw(QPainter& painter, double dpi, const TPreparedReport& report, const TPreparedPage& page,
            const TPageDrawOptions& options = {});
  // One item; the painter already works in mm.
  void DrawItem(QPainter& painter, const TPreparedReport& report, const TPreparedItem& item);
  // The background picture at its place (BackgroundRect), clipped to the
  // paper; the painter works in mm.
  void DrawBackground(QPainter& painter, const TPreparedReport& report, const TPreparedPage& page);

 private:
  void DrawText(QPainter& p, const TPreparedItem& item);
  void DrawPicture(QPainter& p, const TPreparedReport& report, const TPreparedItem& item);
  void DrawBarcode(QPainter& p, const TPreparedItem& item);
  void DrawCheckBox(QPainter& p, const TPreparedItem& item);

  // The reference font of the last text drawn, and its ascent.
  const QFont& FontOf(const TReportFont& font);

  TPictureCache pictures_;
  QtTextMeasurer measurer_;
  TReportFont lastFont_;
  QFont lastQFont_;
  double fontAscent_ = 0;
  bool haveFont_ = false;
};

QColor ReportQColor(TReportColor color);
// Page size in pixels at dpi.
QSize PagePixels(const TPreparedPage& page, double dpi);
// Where the background picture lies (mm): over the whole page of that size at
// scale 100 (percent), moved by left and top.
QRectF BackgroundRect(double pageWidth, double pageHeight, double left, double top, double scale);

}  // namespace quillo
