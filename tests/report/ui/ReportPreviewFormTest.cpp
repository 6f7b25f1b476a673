/*
 * Exercises the print preview window on a three-page prepared report held by the fixture.
 * TReportPreview wraps the report's prepared pages together with a print callback, and
 * TReportPreviewForm shows them with navigation, zoom, find, print, export and file controls. The
 * fixtures' scripted prompts, file dialogs, print dialog and printer stand in for the user and the
 * device, and each test queues its answers before the click that triggers them. The page label,
 * State() and View() are then read back to see where navigation, zoom and search left the window.
 */
#include "report/ui/ReportPreviewForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "report/PreparedFile.h"
#include "report/Report.h"
#include "report/ui/PreviewPageView.h"
#include "report/ui/ReportWindows.h"
#include "ReportUiTestSupport.h"

namespace quillo {
namespace {

using uitest::Named;

class PreviewFormTest : public uitest::WindowFixture {
 protected:
  PreviewFormTest() {
    report_.SetReportName("发货单");
    // Three pages with two, two and one items. The second item on page two holds the text that the
    // find test searches for.
    report_.PreparedPages().Pages() = {uitest::TextPage({"Alpha", "收件人 张三"}),
                                       uitest::TextPage({"beta", "上海市浦东新区"}),
                                       uitest::TextPage({"gamma"})};
    // Records each page index that printing reports finished, in order and across all copies.
    report_.OnEndPrintPage = [this](int page) { endedPages_.push_back(page); };
  }
  void Click(TReportPreviewForm& form, const char* name) {
    QTest::mouseClick(Named<QToolButton>(form, name), Qt::LeftButton);
  }
  QString Label(TReportPreviewForm& form) { return Named<QLabel>(form, "PageLab")->text(); }

  TReport report_;
  // The callback sends PrintBtn through report_'s own print path, which is what fires
  // OnEndPrintPage.
  TReportPreview preview_{"发货单", report_.PreparedPages(), [this] { return report_.PrintPreparedReport(); }};
  std::vector<int> endedPages_;
  reporttest::TempDir dir_;
};

TEST_F(PreviewFormTest, HasItsControlsAndNavigatesByButtonsEditAndKeys) {
  TReportPreviewForm form(preview_);
  for (const char* name : {"OpenBtn", "SaveBtn", "PrintBtn", "FindBtn", "ExitBtn", "ExcelBtn", "ExportBtn", "FirstBtn",
                           "PriorBtn", "NextBtn", "LastBtn"})
    Named<QToolButton>(form, name);
  Named<QComboBox>(form, "ZoomBox");
  QLineEdit* pageEdit = Named<QLineEdit>(form, "PageEdit");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(Label(form), "第 1 页 / 共 3 页");
  Click(form, "NextBtn");
  EXPECT_EQ(Label(form), "第 2 页 / 共 3 页");
  Click(form, "LastBtn");
  // Next on the last page stays on page 3, and Prior on the first page stays on page 1.
  Click(form, "NextBtn");
  EXPECT_EQ(Label(form), "第 3 页 / 共 3 页");
  Click(form, "FirstBtn");
  Click(form, "PriorBtn");
  EXPECT_EQ(pageEdit->text(), "1");
  pageEdit->setText("2");
  QTest::keyClick(pageEdit, Qt::Key_Return);
  EXPECT_EQ(Label(form), "第 2 页 / 共 3 页");
  // Keys go to the form with the view focused. State().Page() is zero-based: PageDown from the
  // second page gives 2, Home gives 0 and End gives 2.
  form.View().setFocus();
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(form.State().Page(), 2);
  QTest::keyClick(&form, Qt::Key_Home);
  EXPECT_EQ(form.State().Page(), 0);
  QTest::keyClick(&form, Qt::Key_End);
  EXPECT_EQ(form.State().Page(), 2);
  uitest::Screenshot(form, "preview");
}

TEST_F(PreviewFormTest, ZoomsFromTheBoxAndWithCtrlWheel) {
  TReportPreviewForm form(preview_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QComboBox* zoom = Named<QComboBox>(form, "ZoomBox");
  zoom->setCurrentText("200%");
  // setCurrentText does not emit textActivated, so the signal is emitted by hand, as a user's
  // choice would emit it.
  emit zoom->textActivated("200%");
  EXPECT_EQ(form.State().ZoomText(), "200%");
  const double at200 = form.View().CurrentScale();
  // The scale is in pixels per millimetre. At 200 % that is 2 × logical dpi / 25.4; at 96 dpi, 2 ×
  // 96 / 25.4 ≈ 7.56.
  EXPECT_NEAR(at200, 2 * form.View().logicalDpiX() / 25.4, 1e-6);
  const QSize page = form.View().widget()->size();

  QWidget* viewport = form.View().viewport();
  // One wheel notch (120) with Ctrl held steps the zoom from 200 % to 210 %.
  QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  EXPECT_EQ(form.State().ZoomText(), "210%");
  EXPECT_GT(form.View().widget()->width(), page.width());

  // 整页 fits the whole page: the page widget must fit inside the viewport, with one pixel allowed
  // for rounding.
  emit zoom->textActivated("整页");
  const QSize view = form.View().viewport()->size();
  const QSize whole = form.View().widget()->size();
  EXPECT_LE(whole.width(), view.width() + 1);
  EXPECT_LE(whole.height(), view.height() + 1);
}

TEST_F(PreviewFormTest, FindsAChineseTextOnPageTwoAndFramesIt) {
  TReportPreviewForm form(preview_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  prompts_.ExpectInput("浦东", "查找内容:");
  Click(form, "FindBtn");
  EXPECT_TRUE(prompts_.AllAnswered());
  EXPECT_EQ(Label(form), "第 2 页 / 共 3 页");
  // The hit is page index 1, item index 1, the item whose second line of text contains the search.
  EXPECT_EQ(form.State().Hit(), (TPreviewHit{1, 1}));

  // The frame is red round the item on the painted page.
  const QImage shot = form.View().widget()->grab().toImage();
  const double scale = form.View().CurrentScale();
  const TPreparedItem& item = report_.PreparedPages().Pages()[1].items[1];
  // Looks 2 px left of the item's left edge at mid-height, then scans four columns for red,
  // allowing for rounding of the scaled position.
  const int x = 12 + int(item.x * scale) - 2, y = 12 + int((item.y + item.h / 2) * scale);
  bool red = false;
  for (int dx = -2; dx <= 1 && !red; ++dx) red = shot.pixelColor(x + dx, y) == QColor(Qt::red);
  EXPECT_TRUE(red);
  uitest::Screenshot(form, "preview-find");

  // A text found on no page produces a 未找到 message that names it.
  prompts_.ExpectInput("nowhere").ExpectMessage("未找到\"nowhere\"");
  Click(form, "FindBtn");
  EXPECT_TRUE(prompts_.AllAnswered());
}

TEST_F(PreviewFormTest, PrintGoesThroughTheReportsDialogToThePrinterFiringPageEvents) {
  TReportPreviewForm form(preview_);
  form.show();
  // Two copies of three pages give six printed pages, and the page events 0, 1, 2 come twice.
  dialog_.ExpectOk([](TPrintJobSettings& s) { s.copies = 2; });
  Click(form, "PrintBtn");
  EXPECT_TRUE(dialog_.AllAnswered());
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  EXPECT_EQ(printer_.Jobs()[0].title, "发货单");
  EXPECT_EQ(printer_.Jobs()[0].pages.size(), 6u);
  EXPECT_EQ(endedPages_, (std::vector<int>{0, 1, 2, 0, 1, 2}));

  // A failing printer: the error is shown, the window stays usable.
  printer_.FailAtPage(7);
  dialog_.ExpectOk();
  prompts_.ExpectMessage();
  Click(form, "PrintBtn");
  EXPECT_TRUE(prompts_.AllAnswered());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(PreviewFormTest, ExportsPdfAndPngsAndOpensAndSavesPreparedFiles) {
  TReportPreviewForm form(preview_);
  form.show();
  const std::string pdf = (dir_ / "out.pdf"), png = (dir_ / "page.png");
  // Two save answers are queued in order, the first for the PDF action and the second for the PNG
  // action.
  files_.Expect(TFileDialogKind::Save, pdf).Expect(TFileDialogKind::Save, png);
  QMenu* menu = Named<QToolButton>(form, "ExportBtn")->menu();
  ASSERT_NE(menu, nullptr);
  menu->findChild<QAction*>("RMPDF")->trigger();
  menu->findChild<QAction*>("RMPNG")->trigger();
  EXPECT_TRUE(files_.AllAnswered());
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
  // PNG export writes one file per page: the chosen name, then the same name with _2 and _3.
  for (const char* name : {"page.png", "page_2.png", "page_3.png"}) EXPECT_TRUE(std::filesystem::exists((dir_ / name))) << name;

  // Save, then open the file; a damaged file is reported and changes nothing.
  const std::string rmp = (dir_ / "doc.rmp");
  files_.Expect(TFileDialogKind::Save, rmp);
  Click(form, "SaveBtn");
  ASSERT_TRUE(std::filesystem::exists(rmp));
  // A file whose content cannot be read as a prepared report. Opening it shows a message, and the
  // form keeps showing report_'s pages.
  std::ofstream((dir_ / "bad.rmp"), std::ios::binary) << "QRMP garbage";
  files_.Expect(TFileDialogKind::Open, (dir_ / "bad.rmp"));
  prompts_.ExpectMessage();
  Click(form, "OpenBtn");
  EXPECT_TRUE(prompts_.AllAnswered());
  EXPECT_EQ(&form.Pages(), &report_.PreparedPages());

  TPreparedReport one;
  one.Pages().push_back(uitest::TextPage({"from file"}));
  SavePreparedReportFile((dir_ / "one.rmp"), one);
  files_.Expect(TFileDialogKind::Open, (dir_ / "one.rmp"));
  Click(form, "OpenBtn");
  EXPECT_EQ(Label(form), "第 1 页 / 共 1 页");
  // Printing a loaded file fires none of the report's page events.
  dialog_.ExpectOk();
  Click(form, "PrintBtn");
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  EXPECT_EQ(printer_.Jobs()[0].pages.size(), 1u);
  // Pages loaded from a file print without going through report_, so OnEndPrintPage is never
  // called.
  EXPECT_TRUE(endedPages_.empty());
}

TEST_F(PreviewFormTest, OpeningTenThousandPagesDrawsOnlyTheOneShown) {
  TPreparedReport many;
  many.Pages().assign(10000, uitest::TextPage({"运单"}));
  // A preview with no print callback, built only to count page renders.
  TReportPreview preview{"batch", many, {}};
  TReportPreviewForm form(preview);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.View().widget()->grab();
  // The first grab renders only the shown page. After Last and Refresh, the first grab renders one
  // more page, and the repeated grab of the same page adds none.
  EXPECT_EQ(form.View().PagesRendered(), 1);
  form.State().Last();
  form.View().Refresh();
  form.View().widget()->grab();
  form.View().widget()->grab();
  EXPECT_EQ(form.View().PagesRendered(), 2);
}

TEST_F(PreviewFormTest, ThePortShowsTheWindowModallyUntilItCloses) {
  // InstallReportWindows puts the real windows behind the report's ports. ShowPreparedReport then
  // opens the form modally and returns once ExitBtn closes it.
  InstallReportWindows();
  bool shown = false;
  uitest::WhenModal([&](QWidget& window) {
    shown = window.objectName() == "TReportPreviewForm";
    QTest::mouseClick(window.findChild<QToolButton*>("ExitBtn"), Qt::LeftButton);
  });
  report_.ShowPreparedReport();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace quillo
