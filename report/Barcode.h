#pragma once
// Barcode geometry through libzint: the bars (or modules) of a symbol as
// rectangles in mm, laid out in the object's box before any rotation, and the
// text line of linear codes. Data the symbology cannot take gives a crossed
// placeholder and a warning instead of bars; nothing stops the job.
#include <string>
#include <vector>

#include "report/ReportTemplate.h"

namespace quillo {

struct TBarRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const TBarRect&) const = default;
};

struct TBarcodeGeometry {
  std::vector<TBarRect> bars;
  std::string text;          // the text line (linear codes with showText), e.g. with the check digit
  double textTop = 0;        // where the text line starts, mm from the box top
  bool placeholder = false;  // draw a crossed box instead
  std::string warning;       // why there is a placeholder
  // The module grid, so a drawing that knows its device's dots can put every
  // module on whole dots: the module's size (mm), the symbol's modules
  // across and, for 2D codes, down (0 for linear codes). 0: no grid.
  double module = 0;
  int columns = 0;
  int rows = 0;
  bool operator==(const TBarcodeGeometry&) const = default;
};

// boxW x boxH is the box the symbol fills before rotation (for 90 and 270
// degrees the object's height and width). moduleWidth 0 fits the symbol to
// the box; otherwise each module is that wide (mm). textHeight is the room
// kept under linear codes for their text line (0 without one).
TBarcodeGeometry MakeBarcode(TBarcodeKind kind, const std::string& data, double boxW, double boxH,
                             double moduleWidth, bool showText, double textHeight);

bool IsMatrixCode(TBarcodeKind kind);

}  // namespace quillo
