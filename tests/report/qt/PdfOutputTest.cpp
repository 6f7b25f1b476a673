// PDF files read back by poppler: page sizes, the texts, the print path's
// pages and events, line breaks that agree across devices, and CJK glyphs
// drawn for Windows family names.
#include <QImage>
#include <regex>

#include "platform/ports/Registry.h"
#include "report/CompositeReport.h"
#include "report/ReportError.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/ReportExport.h"
#include "report/qt/ReportFonts.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

// "Page    N size: W x H pts" of every page, to two decimals.
std::vector<std::string> PageSizes(const std::string& pdf) {
  // By default pdfinfo reports only the first page's size. Giving a page range makes it print one
  // "Page N size" line for each page up to 1000.
  const CommandResult info = RunCommand("pdfinfo -f 1 -l 1000 " + Quoted(pdf));
  std::vector<std::string> sizes;
  const std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
  for (auto it = std::sregex_iterator(info.out.begin(), info.out.end(), line); it != std::sregex_iterator(); ++it) {
    char size[64];
    // Rounding to two decimals lets the tests compare sizes as strings. For example, 100 mm is 100
    // * 72 / 25.4 = 283.46 pt.
    std::snprintf(size, sizeof size, "%.2f x %.2f", std::stod((*it)[1]), std::stod((*it)[2]));
    sizes.push_back(size);
  }
  return sizes;
}

std::string PdfText(const std::string& pdf, bool layout = false) {
  // "-" sends the text to standard output. -layout keeps each printed line on one output line,
  // which the line-break test relies on.
  return RunCommand(std::string("pdftotext -enc UTF-8 ") + (layout ? "-layout " : "") + Quoted(pdf) + " -").out;
}

TReportTemplate Label(const std::string& text) {
  TReportTemplate t = Page(100, 180);
  t.objects.push_back(Text("收件人", 5, 5, 90, 8, text));
  return t;
}

TEST(PdfOutput, PageSizesAndChineseTextsOfSingleAndCompositeReports) {
  TempDir dir;
  TReport label;
  Prepare(label, Label("[收件人姓名] [收件人地址]"), {{"收件人姓名", "张三"}, {"收件人地址", "浙江省杭州市西湖区"}});
  ExportPdf(label.PreparedPages(), dir / "label.pdf");
  // A 100 x 180 mm page is 283.46 x 510.24 pt.
  EXPECT_EQ(PageSizes(dir / "label.pdf"), std::vector<std::string>{"283.46 x 510.24"});
  const std::string text = PdfText(dir / "label.pdf");
  EXPECT_NE(text.find("张三"), std::string::npos) << text;
  EXPECT_NE(text.find("浙江省杭州市西湖区"), std::string::npos) << text;

  // A composite of a label and a landscape 230 x 127 mm waybill.
  TReport waybill;
  // A 127 x 230 mm template turned landscape comes out 230 mm wide: 651.97 x 360.00 pt.
  TReportTemplate wide = Page(127, 230);
  wide.page.landscape = true;
  wide.objects.push_back(Text("t", 10, 10, 100, 8, "运单"));
  waybill.SetTemplate(wide);
  TCompositeReport both;
  both.AddReport(&label);
  both.AddReport(&waybill);
  ASSERT_TRUE(both.PrepareReport());
  ExportPdf(both.PreparedPages(), dir / "both.pdf");
  // The composite keeps each report's own page size and orientation, in the order the reports were
  // added.
  EXPECT_EQ(PageSizes(dir / "both.pdf"), (std::vector<std::string>{"283.46 x 510.24", "651.97 x 360.00"}));
}

using PrintToPdf = PrintToPdfFixture;

TEST_F(PrintToPdf, GivesTheExportedPagesOncePerCopyWithOneEventEach) {
  TReport first, second;
  Prepare(first, Label("第一张 [收件人姓名]"), {{"收件人姓名", "李四"}});
  Prepare(second, Label("第二张"));
  TCompositeReport job;
  job.AddReport(&first);
  job.AddReport(&second);
  ASSERT_TRUE(job.PrepareReport());
  job.ShowPrintDialog = false;
  // Two copies of a two-page job.
  job.DefaultCopies = 2;
  std::vector<std::pair<int, int>> events;  // page, copy
  job.OnEndPrintPage = [&](int page) { events.emplace_back(page, job.PrintingCopy()); };
  ASSERT_TRUE(job.PrintPreparedReport());
  // The copies come out collated. The page index restarts at 0 for each copy, and PrintingCopy
  // counts from 1.
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(PageSizes(dir_ / "printed.pdf").size(), 4u);
  const std::string printed = PdfText(dir_ / "printed.pdf");
  EXPECT_NE(printed.find("第一张 李四"), std::string::npos) << printed;

  // The same pages as the PDF export, page for page.
  ExportPdf(job.PreparedPages(), dir_ / "exported.pdf");
  const std::string exported = PdfText(dir_ / "exported.pdf");
  // pdftotext ends every page with a form feed, so two printed copies read exactly as the exported
  // text written twice.
  EXPECT_EQ(printed, exported + exported);
}

TEST_F(PrintToPdf, AHandlerErrorEndsTheJobWithThePagesPrintedAndAPrinterErrorLeavesNoFile) {
  TReport report;
  TReportTemplate t = Label("页 [PAGE#]");
  // Three 170 mm bands on a 180 mm page give one page each.
  TReportBand band = reporttest::Band(btMasterData, "Rows", 170);
  t.bands = {band, band, band};
  Prepare(report, t);
  ASSERT_EQ(report.PreparedPages().Pages().size(), 3u);
  report.ShowPrintDialog = false;
  report.OnEndPrintPage = [](int page) {
    // The throw comes after the second page (index 1) has ended. The printed PDF keeps those two
    // pages, and the exception reaches the caller.
    if (page == 1) throw std::runtime_error("stop");
  };
  EXPECT_THROW(report.PrintPreparedReport(), std::runtime_error);
  EXPECT_EQ(PageSizes(dir_ / "printed.pdf").size(), 2u);

  // A printer that cannot be reached aborts: no half-written file.
  target_.SetPdfFile(dir_ / "no-such-folder/x.pdf");
  report.OnEndPrintPage = nullptr;
  EXPECT_ANY_THROW(report.PrintPreparedReport());
  // Even the folder must not be created.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

// The message of the error a whole job on target raises, or "" when none.
std::string JobError(TPrintTarget& target, const TPrintJobSettings& settings, const TPreparedReport& pages) {
  try {
    target.BeginDoc("运单", settings);
    for (const TPreparedPage& page : pages.Pages()) {
      target.BeginPage(page);
      target.DrawPage(pages, page, 0, 0, true);
      target.EndPage();
    }
    target.EndDoc();
  } catch (const EReportError& e) {
    return e.what();
  }
  return "";
}

TEST(PrintTarget, PrintsToTheJobsPdfFileAndSaysInChineseWhichPrinterOrFileFailed) {
  TempDir dir;
  TReport report;
  Prepare(report, Label("[收件人姓名]"), {{"收件人姓名", "王五"}});
  QtPrintTargetPort printers;  // the system's printers, unless a job names a PDF file
  TPrintJobSettings toFile;
  toFile.printerName = "办公室";
  toFile.pdfFile = dir / "运单.pdf";
  // The job names both a printer and a PDF file, and the file is what gets written.
  EXPECT_EQ(JobError(*printers.CreateTarget(), toFile, report.PreparedPages()), "");
  EXPECT_NE(PdfText(dir / "运单.pdf").find("王五"), std::string::npos);

  toFile.pdfFile = dir / "没有的文件夹/运单.pdf";
  // The message names the file between Chinese quotation marks.
  EXPECT_EQ(JobError(*printers.CreateTarget(), toFile, report.PreparedPages()),
            "无法写入文件“" + toFile.pdfFile + "”");
  EXPECT_FALSE(std::filesystem::exists(dir / "没有的文件夹"));

  TPrintJobSettings absent;
  absent.printerName = "没有这台打印机";
  // A printer name that is not installed fails with a message naming it.
  EXPECT_EQ(JobError(*printers.CreateTarget(), absent, report.PreparedPages()), "打印机“没有这台打印机”不可用");
}

TEST(LineBreaks, TheDevicesShowThePreparedLines) {
  const std::string address = "浙江省杭州市西湖区文三路九十号东部软件园科技大厦三号楼五层五百零八室前台代收";
  TReportTemplate t = Page(100, 180);
  TReportObject text = Text("地址", 10, 10, 40, 60, "[收件人地址]");
  text.font.size = 12;
  t.objects.push_back(text);
  TReport report;
  const TPreparedReport& prepared = Prepare(report, t, {{"收件人地址", address}});
  // The line breaks were computed once, at prepare time, for the single text item. At least three
  // lines are needed so the address really wraps.
  const std::vector<std::string>& lines = prepared.Pages()[0].items[0].lines;
  ASSERT_GE(lines.size(), 3u);

  TempDir dir;
  ExportPdf(prepared, dir / "address.pdf");
  const std::string layout = PdfText(dir / "address.pdf", true);
  // Each prepared line must appear unbroken in the PDF's layout text, so the PDF wrapped at the
  // same places.
  for (const std::string& line : lines) EXPECT_NE(layout.find(line), std::string::npos) << line << "\n" << layout;

  for (const double dpi : {96.0, 600.0}) {
    SCOPED_TRACE(dpi);
    TExportOptions options;
    options.imageDpi = dpi;
    ExportImages(prepared, dir / "address.png", "png", options);
    const QImage image(QString::fromStdString(dir / "address.png"));
    // Pixels per millimetre: 3.78 at 96 dpi and 23.6 at 600 dpi. The text box at 10 mm therefore
    // starts at pixel 37 or 236.
    const double px = dpi / 25.4;
    // Runs of inked rows inside the box count the drawn lines, and there must be as many as were
    // prepared.
    EXPECT_EQ(InkRows(image, QRect(int(10 * px), int(10 * px), int(40 * px), int(60 * px))), int(lines.size()));
  }
}

TEST(CjkGlyphs, AWindowsFamilyNameDrawsInkInEveryGlyphCell) {
  // A Windows family name and an unknown name both resolve to the default CJK family.
  EXPECT_EQ(ResolveFontFamily("宋体").toStdString(), kDefaultCjkFamily);
  EXPECT_EQ(ResolveFontFamily("No Such Family").toStdString(), kDefaultCjkFamily);
  // Seven characters, one per glyph cell in the loop below.
  const std::string glyphs = "宋体收件人地址";
  TReportTemplate t = Page(100, 40);
  TReportObject text = Text("字", 0, 0, 100, 20, glyphs);
  text.font.name = "宋体";
  text.font.size = 28;  // one em = 9.88 mm
  t.objects.push_back(text);
  TReport report;
  TempDir dir;
  ExportImages(Prepare(report, t), dir / "glyphs.png", "png");
  const QImage image(QString::fromStdString(dir / "glyphs.png"));
  // 28 pt is 9.88 mm, which at 300 dpi is about 116.7 px per em.
  const double em = 28 * 25.4 / 72 * 300 / 25.4;  // px
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // The middle of the glyph's cell: an empty box (a missing glyph) inks
    // only its outline, never this.
    const QRect middle(int(i * em + em * 0.25), int(em * 0.35), int(em * 0.5), int(em * 0.5));
    // Each middle square is about 58 x 58 px. It must hold more than 1% of an em squared in dark
    // pixels, about 136.
    EXPECT_GT(DarkPixels(image, middle), int(em * em * 0.01));
  }
}

}  // namespace
}  // namespace quillo::qttest
