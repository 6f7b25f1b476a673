/*
 * Turns report data into barcode geometry. The kind picks a zint symbology, zint encodes the data
 * and renders it as vector rectangles, and those rectangles are scaled from zint units into
 * millimetres inside the box. A zint error ends in a placeholder that carries zint's message
 * instead of bars.
 */
#include "report/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quillo {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int Symbology(TBarcodeKind kind) {
  switch (kind) {
    case TBarcodeKind::Code128: return BARCODE_CODE128;
    case TBarcodeKind::Code128B: return BARCODE_CODE128B;
    case TBarcodeKind::Code39: return BARCODE_CODE39;
    case TBarcodeKind::Ean13: return BARCODE_EANX;
    case TBarcodeKind::QrCode: return BARCODE_QRCODE;
    case TBarcodeKind::Pdf417: return BARCODE_PDF417;
    case TBarcodeKind::DataMatrix: return BARCODE_DATAMATRIX;
  }
  return BARCODE_CODE128;
}

bool HasNonAscii(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TBarcodeGeometry Placeholder(std::string why) {
  TBarcodeGeometry g;
  g.placeholder = true;
  g.warning = std::move(why);
  return g;
}

// zint's vector output measures 2 units per module at scale 1.
constexpr double kUnitsPerModule = 2.0;

}  // namespace

bool IsMatrixCode(TBarcodeKind kind) {
  return kind == TBarcodeKind::QrCode || kind == TBarcodeKind::Pdf417 || kind == TBarcodeKind::DataMatrix;
}

TBarcodeGeometry MakeBarcode(TBarcodeKind kind, const std::string& data, double boxW, double boxH,
                             double moduleWidth, bool showText, double textHeight) {
  // Empty data gives an empty geometry, with neither bars nor a placeholder.
  if (data.empty()) return {};
  if (data.size() > 4000) return Placeholder("data too long");
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return Placeholder("out of memory");
  zint_symbol* s = symbol.get();
  s->symbology = Symbology(kind);
  s->input_mode = UNICODE_MODE;
  s->show_hrt = 0;
  s->height = 50;
  // Chinese text in a 2D code goes as UTF-8 declared by ECI 26.
  if (IsMatrixCode(kind) && HasNonAscii(data)) s->eci = 26;
  int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  if (rc >= ZINT_ERROR) return Placeholder(s->errtxt);
  // Copied right after encoding; it becomes the text line when one is shown.
  const std::string text(reinterpret_cast<const char*>(s->text));
  rc = ZBarcode_Buffer_Vector(s, 0);
  if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0)
    return Placeholder(s->errtxt[0] ? s->errtxt : "no symbol");

  TBarcodeGeometry g;
  const double vw = s->vector->width, vh = s->vector->height;
  const bool matrix = IsMatrixCode(kind);
  const bool withText = !matrix && showText && !text.empty();
  // Room for the text line comes out of the box height, and the bar area never drops below zero.
  const double barArea = std::max(0.0, boxH - (withText ? textHeight : 0));
  // Example: a fitted linear symbol 200 units wide in a 40 mm box gives sx 0.2, so each module is
  // 0.4 mm and columns is 100. A module width of 0.5 mm gives sx 0.25 directly.
  double sx = moduleWidth > 0 ? moduleWidth / kUnitsPerModule : boxW / vw;
  double sy = barArea / vh;
  if (matrix) {
    // Square modules: the smaller scale, or the module width asked for.
    if (moduleWidth <= 0) sx = std::min(boxW / vw, boxH / vh);
    sy = sx;
  }
  for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
    if (r->colour > 0 && r->colour != 7) continue;  // only foreground (black) rectangles are bars
    g.bars.push_back({r->x * sx, r->y * sy, r->width * sx, r->height * sy});
  }
  g.module = kUnitsPerModule * sx;
  g.columns = std::max(1, int(std::lround(vw / kUnitsPerModule)));
  g.rows = matrix ? std::max(1, int(std::lround(vh / kUnitsPerModule))) : 0;
  if (withText) {
    g.text = text;
    // The text line starts right under the bar area.
    g.textTop = barArea;
  }
  return g;
}

}  // namespace quillo
