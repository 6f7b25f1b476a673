/*
 * Tests the print dialog on its own and through a report's print path. TReportPrintDialog is built
 * from job settings, a page count and a current page index. OKBtnClick checks the input and writes
 * the chosen range, printer, PDF file and offsets into Settings(); bad input shows a message and
 * returns false. The fixture's scripted printers supply the printer list, one test swaps in an
 * empty list, and the last test checks that offsets picked in the dialog reach both the printed
 * pages and the settings stored under the report name.
 */
#include "report/ui/ReportPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "report/Report.h"
#include "report/ReportSettings.h"
#include "report/ui/ReportWindows.h"
#include "ReportUiTestSupport.h"

namespace quillo {
namespace {

using uitest::Named;

class PrintDialogTest : public uitest::WindowFixture {};

TEST_F(PrintDialogTest, ShowsTheJobAndRefusesABadRange) {
  TPrintJobSettings settings;
  settings.printerName = "办公室";
  settings.copies = 3;
  settings.offsetLeft = 1.5;
  // Five pages with current page index 1, so the Current range is written as the one-based "2".
  TReportPrintDialog dialog(settings, 5, 1);
  QComboBox* printer = Named<QComboBox>(dialog, "PrinterBox");
  Named<QCheckBox>(dialog, "CollateCB");
  Named<QRadioButton>(dialog, "RangeAllRB");
  Named<QPushButton>(dialog, "OKBtn");
  Named<QPushButton>(dialog, "CancelBtn");
  EXPECT_EQ(printer->currentData().toString(), "办公室");
  // The second entry is the default printer, marked with (默认).
  EXPECT_EQ(printer->itemText(1), "仓库 (默认)");
  EXPECT_EQ(Named<QSpinBox>(dialog, "CopiesEdit")->value(), 3);
  EXPECT_EQ(Named<QSpinBox>(dialog, "CopiesEdit")->maximum(), 999);
  QDoubleSpinBox* left = Named<QDoubleSpinBox>(dialog, "OffsetLeftEdit");
  EXPECT_DOUBLE_EQ(left->value(), 1.5);
  EXPECT_DOUBLE_EQ(left->minimum(), -50);
  EXPECT_DOUBLE_EQ(left->singleStep(), 0.1);
  dialog.show();
  uitest::Screenshot(dialog, "print-dialog");

  Named<QRadioButton>(dialog, "RangeCurrentRB")->setChecked(true);
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(dialog.Settings().pageRange, "2");

  QLineEdit* pages = Named<QLineEdit>(dialog, "PagesEdit");
  Named<QRadioButton>(dialog, "RangePagesRB")->setChecked(true);
  pages->setText("2-9");
  // "2-9" runs past the five pages, so OKBtnClick shows this message and returns false.
  prompts_.ExpectMessage("页码\"2-9\"超出文档页数(共 5 页)");
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_TRUE(prompts_.AllAnswered());
  pages->setText("4-");
  // The open end of "4-" is filled with the last page, giving "4-5".
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(dialog.Settings().pageRange, "4-5");
}

TEST_F(PrintDialogTest, WithNoPrinterItSaysSoAndPrintsToAChosenPdfFile) {
  // No printers and no default, so the PDF entry is the only item in the box.
  ScriptedPrinters none({}, "");
  ScopedPrinterPort noPrinters(none);
  TReportPrintDialog dialog(TPrintJobSettings{}, 2, -1);
  QComboBox* printer = Named<QComboBox>(dialog, "PrinterBox");
  ASSERT_EQ(printer->count(), 1);
  EXPECT_EQ(printer->currentText(), TReportPrintDialog::kPdfEntry);
  dialog.show();
  EXPECT_TRUE(Named<QLabel>(dialog, "NoPrinterLabel")->isVisible());
  uitest::Screenshot(dialog, "print-dialog-no-printer");

  prompts_.ExpectMessage("请填写要打印到的 PDF 文件名");
  EXPECT_FALSE(dialog.OKBtnClick());
  // The file dialog answers without an extension, and the dialog appends .pdf.
  files_.Expect(TFileDialogKind::Save, "/tmp/运单");
  QTest::mouseClick(Named<QPushButton>(dialog, "PdfBrowseBtn"), Qt::LeftButton);
  EXPECT_EQ(Named<QLineEdit>(dialog, "PdfFileEdit")->text(), "/tmp/运单.pdf");
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(dialog.Settings().pdfFile, "/tmp/运单.pdf");
  // Printing to PDF leaves printerName empty.
  EXPECT_EQ(dialog.Settings().printerName, "");
  EXPECT_TRUE(prompts_.AllAnswered());
}

TEST_F(PrintDialogTest, APrinterChosenAgainPrintsToItAndThePdfEntryComesLast) {
  TPrintJobSettings settings;
  settings.printerName = "办公室";
  settings.pdfFile = "/tmp/a.pdf";
  TReportPrintDialog dialog(settings, 1, -1);
  QComboBox* printer = Named<QComboBox>(dialog, "PrinterBox");
  EXPECT_EQ(printer->itemText(printer->count() - 1), TReportPrintDialog::kPdfEntry);
  // Because settings carry a pdfFile, the PDF entry, which is last in the list, is selected even
  // though printerName is also set.
  EXPECT_EQ(printer->currentIndex(), printer->count() - 1);
  EXPECT_FALSE(Named<QLabel>(dialog, "NoPrinterLabel")->isVisibleTo(&dialog));
  printer->setCurrentIndex(0);
  // Choosing a printer disables the PDF file box, and OK then clears pdfFile.
  EXPECT_FALSE(Named<QLineEdit>(dialog, "PdfFileEdit")->isEnabled());
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(dialog.Settings().printerName, "办公室");
  EXPECT_EQ(dialog.Settings().pdfFile, "");
}

TEST_F(PrintDialogTest, OffsetsChosenInTheDialogLandInTheTemplatesSettings) {
  InstallReportWindows();
  TReport report;
  report.SetReportName("圆通运单");
  report.PreparedPages().Pages() = {uitest::TextPage({"a"}), uitest::TextPage({"b"}), uitest::TextPage({"c"})};
  uitest::WhenModal([](QWidget& window) {
    Named<QDoubleSpinBox>(window, "OffsetLeftEdit")->setValue(2.5);
    Named<QDoubleSpinBox>(window, "OffsetTopEdit")->setValue(-1.2);
    Named<QRadioButton>(window, "RangePagesRB")->setChecked(true);
    // "1,3" prints page indices 0 and 2, so the second printed page has index 2.
    Named<QLineEdit>(window, "PagesEdit")->setText("1,3");
    QTest::mouseClick(Named<QPushButton>(window, "OKBtn"), Qt::LeftButton);
  });
  ASSERT_TRUE(report.PrintPreparedReport());
  // The offsets are stored under the report name, so a later print of the same report starts from
  // them.
  const TReportSettings saved = LoadReportSettings("圆通运单");
  EXPECT_DOUBLE_EQ(saved.offsetLeft, 2.5);
  EXPECT_DOUBLE_EQ(saved.offsetTop, -1.2);
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  ASSERT_EQ(printer_.Jobs()[0].pages.size(), 2u);
  EXPECT_EQ(printer_.Jobs()[0].pages[1].index, 2);
  EXPECT_DOUBLE_EQ(printer_.Jobs()[0].pages[0].offsetLeft, 2.5);

  // Cancel prints nothing.
  uitest::WhenModal([](QWidget& window) { QTest::mouseClick(Named<QPushButton>(window, "CancelBtn"), Qt::LeftButton); });
  // Cancel makes PrintPreparedReport return false, and the printer receives no new job.
  EXPECT_FALSE(report.PrintPreparedReport());
  EXPECT_EQ(printer_.Jobs().size(), 1u);
}

}  // namespace
}  // namespace quillo
