// Where the page painter puts ink, at 300 dpi: exports, and the print path
// (the printer target writing a PDF, rasterised by poppler) with its offsets
// and the overlay flag.
#include <QImage>

#include "platform/ports/Registry.h"
#include "report/ReportSettings.h"
#include "report/qt/PageRenderer.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

// A 100 x 180 mm page: a 10 x 10 mm black square at (20, 30) mm, a 0.5 mm
// horizontal line at y = 100 mm, and a background picture (a black 1 x 1
// PNG stretched over the page) when asked.
TReportTemplate SquarePage(bool background, bool overlay) {
  TReportTemplate t = Page(100, 180);
  t.objects.push_back(Rect(20, 30, 10, 10));
  TReportObject line;
  line.kind = TObjectKind::Line;
  line.x = 50, line.y = 100, line.w = 40, line.h = 0;
  line.lineWidth = 0.5;
  t.objects.push_back(line);
  if (background) {
    // A black 1 x 1 PNG.
    t.page.background = t.AddPicture(MakePicture(*Base64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg=="), "t", "p"));
  }
  t.overlayPrint = overlay;
  return t;
}

QImage ExportPng(const TPreparedReport& prepared, TempDir& dir) {
  ExportImages(prepared, dir / "page.png", "png");
  return QImage(QString::fromStdString(dir / "page.png"));
}

TEST(PagePixels, SquareAndLineLandOnTheirPixelsAt300Dpi) {
  TReport report;
  TempDir dir;
  const QImage image = ExportPng(Prepare(report, SquarePage(false, false)), dir);
  ASSERT_EQ(image.size(), QSize(1181, 2126));
  const QRect square = DarkBounds(image, QRect(0, 0, 600, 600));
  EXPECT_NEAR(square.left(), 236, 1);
  EXPECT_NEAR(square.right(), 354, 1);
  EXPECT_NEAR(square.top(), 354, 1);
  EXPECT_NEAR(square.bottom(), 472, 1);
  // 0.5 mm is 5.9 px.
  const QRect line = DarkBounds(image, QRect(500, 1100, 600, 200));
  EXPECT_NEAR(line.height(), 6, 1);
  EXPECT_NEAR(line.left(), 591, 2);
  EXPECT_NEAR(line.right(), 1063, 2);
}

TEST(PagePixels, TheBackgroundLandsAtItsOffsetAndScaleClippedToThePaper) {
  // The black background moved to (40, 60) mm at half size covers
  // 40..90 x 60..150 mm: pixels 472..1063 x 709..1772 at 300 dpi.
  TReportTemplate t = SquarePage(true, false);
  t.page.backgroundLeft = 40;
  t.page.backgroundTop = 60;
  t.page.backgroundScale = 50;
  TReport report;
  TempDir dir;
  const TPreparedReport& prepared = Prepare(report, t);
  const QImage image = ExportPng(prepared, dir);
  const QRect background = DarkBounds(image, QRect(400, 0, 781, 2126));  // right of the square
  EXPECT_NEAR(background.left(), 472, 1);
  EXPECT_NEAR(background.top(), 709, 1);
  EXPECT_NEAR(background.right(), 1062, 1);
  EXPECT_NEAR(background.bottom(), 1771, 1);
  EXPECT_TRUE(Dark(image.pixel(475, 712)));  // just inside the moved corner
  EXPECT_FALSE(Dark(image.pixel(468, 705)));  // just outside it
  EXPECT_FALSE(Dark(image.pixel(900, 1900)));  // covered before it was moved

  // Moved down-right at full size it would reach past the paper: drawn on a
  // larger sheet, the ink stops at the paper's edge (100 x 180 mm at 50 dpi:
  // 197 x 354 px), from (60, 120) mm on.
  t.page.backgroundLeft = 60;
  t.page.backgroundTop = 120;
  t.page.backgroundScale = 100;
  TReport moved;
  const TPreparedReport& movedPages = Prepare(moved, t);
  QImage sheet(400, 700, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    PageRenderer().Draw(painter, 50, movedPages, movedPages.Pages()[0]);
  }
  const QRect clipped = DarkBounds(sheet, QRect(100, 220, 300, 480));
  EXPECT_NEAR(clipped.left(), 118, 1);
  EXPECT_NEAR(clipped.top(), 236, 1);
  EXPECT_NEAR(clipped.right(), 196, 1);
  EXPECT_NEAR(clipped.bottom(), 354, 1);
}

class PrintPath : public PrintToPdfFixture {
 protected:
  // Prints through the real target into a PDF and rasterises its first page.
  QImage Print(TReport& report) {
    report.ShowPrintDialog = false;
    EXPECT_TRUE(report.PrintPreparedReport());
    return RasterisePdf(dir_ / "printed.pdf", 300);
  }
};

TEST_F(PrintPath, OffsetsMoveThePrintedPageOnlyAndOverlayDropsTheBackgroundThere) {
  TReportSettings settings;
  settings.offsetLeft = 2;
  settings.offsetTop = 3;
  SaveReportSettings("方块", settings);
  TReport report;
  Prepare(report, SquarePage(false, false));
  report.SetReportName("方块");
  const QImage printed = Print(report);
  ASSERT_NEAR(printed.width(), 1181, 1);
  ASSERT_NEAR(printed.height(), 2126, 1);
  const QRect square = DarkBounds(printed, QRect(0, 0, 600, 600));
  EXPECT_NEAR(square.left(), 236 + 24, 1);
  EXPECT_NEAR(square.top(), 354 + 35, 1);
  // The export of the same report knows no offsets.
  const QRect exported = DarkBounds(ExportPng(report.PreparedPages(), dir_), QRect(0, 0, 600, 600));
  EXPECT_NEAR(exported.left(), 236, 1);
  EXPECT_NEAR(exported.top(), 354, 1);

  // Overlay: the (black) background is printed only without the flag, and
  // always exported.
  struct Case {
    bool overlay;
    bool printedBackground;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.overlay);
    TReport withBackground;
    Prepare(withBackground, SquarePage(true, c.overlay));
    const QImage paper = Print(withBackground);
    EXPECT_EQ(Dark(paper.pixel(900, 1900)), c.printedBackground);
    EXPECT_TRUE(Dark(ExportPng(withBackground.PreparedPages(), dir_).pixel(900, 1900)));
  }
}

}  // namespace
}  // namespace quillo::qttest
