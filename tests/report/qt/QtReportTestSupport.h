#pragma once
// Helpers of the report_qt tests: preparing a template built in code,
// running the independent readers (pdfinfo, pdftotext, pdftoppm, zbarimg,
// python3) and looking at pixels.
#include <gtest/gtest.h>
#include <QImage>
#include <map>
#include <string>

#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/Report.h"
#include "report/qt/QtPrintTarget.h"
#include "report/TemplateFormat.h"
#include "report/ReportTestSupport.h"
#include "support/PdfReaders.h"

namespace quillo::qttest {

using reporttest::TempDir;
using reporttest::Text;

using testing::CommandResult;
using testing::RunCommand;

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The page of a PDF rasterised by poppler at dpi.
inline QImage RasterisePdf(const std::string& pdf, int dpi, int page = 1) {
  const std::string prefix = pdf + "-raster";
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
      " -png -singlefile " + Quoted(pdf) + " " + Quoted(prefix));
  return QImage(QString::fromStdString(prefix + ".png"));
}

inline bool Dark(QRgb pixel) { return qGray(pixel) < 128; }

// Bounding box of the dark pixels inside area (the whole image when null).
inline QRect DarkBounds(const QImage& image, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Dark(image.pixel(x, y))) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int DarkPixels(const QImage& image, QRect area) {
  area &= image.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += Dark(image.pixel(x, y));
  return count;
}

// Rows of area that hold ink, grouped into runs: the number of text lines.
inline int InkRows(const QImage& image, QRect area) {
  area &= image.rect();
  int runs = 0;
  bool inRun = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    bool ink = false;
    for (int x = area.left(); x <= area.right() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 160;
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

// Prepares a template built in code with the given variables.
inline TPreparedReport Prepare(TReport& report, TReportTemplate tmpl, const std::map<std::string, std::string>& vars = {}) {
  report.SetTemplate(std::move(tmpl));
  for (const auto& [name, value] : vars) report.Dictionary().SetVariable(name, Variant(value));
  EXPECT_TRUE(report.PrepareReport());
  return report.PreparedPages();
}

inline TReportTemplate Page(double width, double height) {
  TReportTemplate t;
  t.page.width = width;
  t.page.height = height;
  t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 0;
  return t;
}

inline TReportObject Rect(double x, double y, double w, double h, bool fill = true) {
  TReportObject o;
  o.kind = TObjectKind::Rectangle;
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.lineWidth = 0;
  o.hasFill = fill;
  o.fill = kBlack;
  return o;
}

inline TReportObject Barcode(TBarcodeKind kind, std::string data, double x, double y, double w, double h, int rotation = 0) {
  TReportObject o;
  o.kind = TObjectKind::Barcode;
  o.symbology = kind;
  o.text = std::move(data);
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.rotation = rotation;
  return o;
}

// The real print path: one installed printer, an in-memory registry, and the
// Qt print target writing dir_ / "printed.pdf".
class PrintToPdfFixture : public ::testing::Test {
 protected:
  PrintToPdfFixture()
      : printers_({"办公室"}, "办公室"), scopedPrinters_(printers_), scopedRegistry_(registry_),
        target_(dir_ / "printed.pdf"), scopedTarget_(target_) {}
  TempDir dir_;
  ScriptedPrinters printers_;
  ScopedPrinterPort scopedPrinters_;
  TMemoryRegistryStore registry_;
  ScopedRegistryStore scopedRegistry_;
  QtPrintTargetPort target_;
  ScopedPort<TPrintTargetPort> scopedTarget_;
};

}  // namespace quillo::qttest
