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
  // Barcode modules go on whole dots: 0 puts them on the device's own
  // pixels; a resolution (dpi) puts them on a grid of that many dots per
  // inch laid from the page's top-left corner, for a device that draws the
  // page later (a PDF meant for a 203 dpi label printer).
  double dotDpi = 0;
};

// The dots a PDF's barcodes are laid on unless told otherwise: the
// resolution of the thermal label printers e-waybills are printed on.
inline constexpr double kDefaultPdfDotDpi = 203;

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
  // The bars with every module a whole number of dots; false when the
  // painter is turned or sheared so that no dot grid lines up.
  bool DrawBarsOnDots(QPainter& p, const TBarcodeGeometry& g, const QSizeF& box, const QColor& color);
  void DrawCheckBox(QPainter& p, const TPreparedItem& item);

  // The reference font of the last text drawn, and its ascent.
  const QFont& FontOf(const TReportFont& font);

  TPictureCache pictures_;
  QtTextMeasurer measurer_;
  TReportFont lastFont_;
  QFont lastQFont_;
  double fontAscent_ = 0;
  bool haveFont_ = false;
  // While Draw runs with a dot grid of its own: page mm to device, and the grid.
  QTransform pageToDevice_;
  double dotDpi_ = 0;
};

QColor ReportQColor(TReportColor color);
// Page size in pixels at dpi.
QSize PagePixels(const TPreparedPage& page, double dpi);
// Where the background picture lies (mm): over the whole page of that size at
// scale 100 (percent), moved by left and top.
QRectF BackgroundRect(double pageWidth, double pageHeight, double left, double top, double scale);

}  // namespace quillo
