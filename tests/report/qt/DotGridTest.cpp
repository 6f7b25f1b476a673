// Barcode modules on the output device's dots: at 203 and 300 dpi every bar
// and every gap of a Code 128 and a QR symbol is a whole multiple of one
// module's dots, measured in PNG exports and in PDFs meant for that
// resolution rasterised by poppler; zbarimg reads all of them.
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

// Runs of equal colour along row y between the first and the last dark pixel.
std::vector<int> Runs(const QImage& image, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    if (Dark(image.pixel(x, y))) {
      if (first < 0) first = x;
      last = x;
    }
  std::vector<int> runs;
  if (first < 0) return runs;
  bool dark = true;
  int length = 0;
  for (int x = first; x <= last; ++x) {
    if (Dark(image.pixel(x, y)) == dark) {
      ++length;
    } else {
      runs.push_back(length);
      dark = !dark;
      length = 1;
    }
  }
  runs.push_back(length);
  return runs;
}

// The dots of one module when every run is a whole multiple of the
// narrowest; 0 when some run is not.
int DotsPerModule(const std::vector<int>& runs) {
  if (runs.empty()) return 0;
  const int module = *std::min_element(runs.begin(), runs.end());
  for (int run : runs)
    if (run % module != 0) return 0;
  return module;
}

// A pixel is never half grey: the edges lie on the dots.
int GreyPixels(const QImage& image, int y) {
  int grey = 0;
  for (int x = 0; x < image.width(); ++x) {
    const int g = qGray(image.pixel(x, y));
    grey += g > 40 && g < 215;
  }
  return grey;
}

struct Case {
  const char* what;
  TBarcodeKind kind;
  std::string data;
  double w, h, moduleWidth;
};

TEST(DotGrid, EveryModuleIsAWholeEqualNumberOfDotsAt203And300Dpi) {
  const std::vector<Case> cases = {
      {"Code 128 fitted to its box", TBarcodeKind::Code128, "ZT7700123456789", 61.3, 15, 0},
      {"Code 128 of a set module width", TBarcodeKind::Code128, "EA999999995CN", 60, 12, 0.33},
      {"QR fitted to its box", TBarcodeKind::QrCode, "https://example.com/t?no=7700123456789", 23.7, 23.7, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    TReportTemplate t = Page(c.w + 10.4, c.h + 10.3);
    TReportObject code = Barcode(c.kind, c.data, 5.13, 5.07, c.w, c.h);
    code.showText = false;
    code.moduleWidth = c.moduleWidth;
    t.objects.push_back(code);
    TReport report;
    const TPreparedReport pages = Prepare(report, t);
    for (const int dpi : {203, 300}) {
      TExportOptions options;
      options.imageDpi = dpi;
      options.pdfDotDpi = dpi;
      ExportImages(pages, dir / "code.png", "png", options);
      ExportPdf(pages, dir / "code.pdf", options);
      const QImage png(QString::fromStdString(dir / "code.png"));
      const QImage pdf = RasterisePdf(dir / "code.pdf", dpi);
      for (const auto& [source, image] : {std::pair{"PNG", png}, std::pair{"PDF", pdf}}) {
        SCOPED_TRACE(std::string(c.what) + ", " + source + " at " + std::to_string(dpi) + " dpi");
        ASSERT_FALSE(image.isNull());
        const QRect symbol = DarkBounds(image);
        ASSERT_FALSE(symbol.isNull());
        // The symbol stays inside its box.
        const double dotsPerMm = dpi / 25.4;
        EXPECT_GE(symbol.left(), int(5.13 * dotsPerMm) - 1);
        EXPECT_LE(symbol.right(), int((5.13 + c.w) * dotsPerMm) + 1);
        EXPECT_LE(symbol.bottom(), int((5.07 + c.h) * dotsPerMm) + 1);
        // Rows a third and two thirds down hold only whole modules.
        for (const int y : {symbol.top() + symbol.height() / 3, symbol.top() + 2 * symbol.height() / 3}) {
          const std::vector<int> runs = Runs(image, y);
          const int module = DotsPerModule(runs);
          EXPECT_GT(module, 0) << "row " << y;
          EXPECT_EQ(GreyPixels(image, y), 0) << "row " << y;
          if (c.moduleWidth > 0) {
            EXPECT_EQ(module, int(std::lround(c.moduleWidth * dotsPerMm)));
          }
        }
        const std::string file = dir / "read.png";
        image.save(QString::fromStdString(file));
        EXPECT_EQ(RunCommand("zbarimg --quiet --raw " + Quoted(file)).out, c.data + "\n");
      }
    }
  }
}

TEST(DotGrid, ASymbolTooWideForItsModuleShrinksByWholeDotsInsideItsBox) {
  // 1 mm modules would need far more than the box: the modules shrink to
  // the most whole dots that fit, and the symbol ends inside the box.
  TReportTemplate t = Page(60, 30);
  TReportObject code = Barcode(TBarcodeKind::Code128, "1234567890", 5, 5, 40, 15);
  code.showText = false;
  code.moduleWidth = 1;
  t.objects.push_back(code);
  TReport report;
  TempDir dir;
  TExportOptions options;
  options.imageDpi = 203;
  ExportImages(Prepare(report, t), dir / "code.png", "png", options);
  const QImage image(QString::fromStdString(dir / "code.png"));
  const QRect symbol = DarkBounds(image);
  EXPECT_LE(symbol.right(), int(45 * 203 / 25.4) + 1);
  EXPECT_GT(DotsPerModule(Runs(image, symbol.center().y())), 0);
  EXPECT_EQ(RunCommand("zbarimg --quiet --raw " + Quoted(dir / "code.png")).out, "1234567890\n");
}

}  // namespace
}  // namespace quillo::qttest
