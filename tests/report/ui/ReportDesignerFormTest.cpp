/*
 * Drives the report designer window through a fake designer port. Each test stores a lambda in
 * DesignerSteps and calls TReport::DesignReport; the port builds a TReportDesignerForm on the
 * report's design session, shows it and runs the lambda, while the fixture's scripted prompts and
 * file dialogs answer any question the form asks. The OnSaveReport handler installed by the
 * fixture records every save's name, save-as flag and blob, so each test checks afterwards what
 * the designer handed out. Canvas points are written in millimetres and turned into pixels with
 * DesignCanvas::ToPixels, so clicks and drags land on page coordinates whatever the zoom.
 */
#include "report/ui/ReportDesignerForm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "report/Report.h"
#include "report/TemplateFormat.h"
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"
#include "report/ui/DesignCanvas.h"
#include "report/ui/ExpressionEditor.h"
#include "report/ui/ReportWindows.h"
#include "ReportUiTestSupport.h"

namespace quillo {
namespace {

using uitest::Named;

// Runs the scripted steps on the designer window in place of a user.
class DesignerSteps : public TDesignerPort {
 public:
  // Each test must set this before DesignReport runs, because Design calls it unconditionally.
  std::function<void(TReportDesignerForm&)> steps;
  // Runs inside DesignReport. The form lives only in this frame, so every step, including closing
  // it, must happen inside steps, and the form is destroyed when Design returns.
  void Design(TReportDesignSession& session) override {
    TReportDesignerForm form(session);
    form.show();
    // Waits for the offscreen platform to expose the window, so that grabs, mouse events and focus
    // act on real geometry. A failure is recorded, but the steps still run.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    steps(form);
  }
};

class DesignerFormTest : public uitest::WindowFixture {
 protected:
  // Builds scopedSteps_ from steps_, which installs steps_ as the designer port for the fixture's
  // lifetime. steps_ is declared earlier, so it already exists at this point.
  DesignerFormTest() : scopedSteps_(steps_) {
    // The waybill starts with two text objects. That is why placing one object later expects three
    // objects, and dragging out two expects four.
    report_.SetTemplate(reporttest::Waybill({"[收件人]", "寄件人"}));
    report_.SetReportName("顺丰运单");
    report_.Dictionary().SetVariable("收件人", "张三");
    // Copies the blob at the moment of the call, so later edits cannot change what a test
    // inspects. saved is reported true only for a plain save.
    component_.OnSaveReport = [this](TReport& report, std::string& name, bool saveAs, bool& saved) {
      saves_.push_back({name, saveAs, report.SaveToBlob()});
      saved = !saveAs;
    };
  }
  // One recorded OnSaveReport call: the name passed in, whether it was a save-as, and the
  // serialised report.
  struct Save {
    std::string name;
    bool saveAs;
    std::string blob;
  };
  TReport report_;
  TReportDesigner component_;
  DesignerSteps steps_;
  std::vector<Save> saves_;

 private:
  // Declared after steps_, so it is built after and destroyed before the port it installs.
  ScopedPort<TDesignerPort> scopedSteps_;
};

TEST_F(DesignerFormTest, DraggingAtOneHundredPercentMovesTenMillimetresAndSaveHandsTheEventTheNewTemplate) {
  steps_.steps = [this](TReportDesignerForm& form) {
    // Named records a failure for any widget it cannot find, so this loop only checks that each
    // command is present.
    for (const char* name : {"NewBtn", "OpenBtn", "DesignSaveBtn", "DesignSaveAsBtn", "DesignPreviewBtn", "UndoBtn",
                             "RedoBtn", "AlignLeftBtn", "SameWidthBtn", "PageSetupBtn", "VariablesBtn", "TextTool",
                             "LineTool", "RectTool", "PictureTool", "BarcodeTool", "CheckBoxTool"})
      Named<QToolButton>(form, name);
    Named<QComboBox>(form, "DesignZoomBox");
    Named<QWidget>(form, "TopRuler");
    Named<QWidget>(form, "LeftRuler");
    Named<QWidget>(form, "Inspector");
    Named<QWidget>(form, "BandList");
    uitest::Screenshot(form, "designer");

    DesignCanvas& canvas = form.Canvas();
    ASSERT_DOUBLE_EQ(canvas.Zoom(), 1.0);
    const TReportObject& memo = form.Model().Template().objects[0];
    const double x0 = memo.x;
    // Presses 5 mm right of and 3 mm below the memo's corner, so the press lands inside its body.
    const QPoint from = canvas.ToPixels(memo.x + 5, memo.y + 3).toPoint();
    // Ten millimetres in whole pixels at zoom 1. The 0.1 mm tolerance below absorbs the rounding
    // from lround.
    const QPoint to = from + QPoint(int(std::lround(10 * TDesignerModel::PixelsPerMm(1))), 0);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    // A first move of 10 px before the final one, so the canvas sees a drag in progress rather
    // than a press and a release at two far-apart points.
    QTest::mouseMove(&canvas, from + QPoint(10, 0));
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    const double moved = form.Model().Template().objects[0].x - x0;
    EXPECT_NEAR(moved, 10, 0.1);
    EXPECT_TRUE(form.Model().Modified());
    uitest::Screenshot(form, "designer-selected");

    // A plain save answers saved=true, which is expected to clear the modified flag.
    QTest::mouseClick(Named<QToolButton>(form, "DesignSaveBtn"), Qt::LeftButton);
    EXPECT_FALSE(form.Model().Modified());
    QTest::mouseClick(Named<QToolButton>(form, "DesignSaveAsBtn"), Qt::LeftButton);
    form.close();  // nothing changed since the save: no question
  };
  // Read before DesignReport, so the checks after it show that the form edited the report's own
  // template.
  const double before = report_.Template().objects[0].x;
  EXPECT_TRUE(report_.DesignReport());
  ASSERT_EQ(saves_.size(), 2u);
  EXPECT_EQ(saves_[0].name, "顺丰运单");
  EXPECT_FALSE(saves_[0].saveAs);
  EXPECT_TRUE(saves_[1].saveAs);
  TReport loaded;
  // The first save happened before the save-as, and its blob must already carry the 10 mm move.
  loaded.LoadFromBlob(saves_[0].blob);
  EXPECT_NEAR(loaded.Template().objects[0].x, before + 10, 0.1);
  // The designed report itself holds the edit, for the event and later prints.
  EXPECT_NEAR(report_.Template().objects[0].x, before + 10, 0.1);
  EXPECT_TRUE(prompts_.AllAnswered());
}

TEST_F(DesignerFormTest, ClosingAfterAChangeAsks) {
  steps_.steps = [this](TReportDesignerForm& form) {
    // Selects the first object, using the same two-part address that SetObject({-1, 3}) takes in a
    // later test.
    form.Model().Select({-1, 0});
    // Together with the plain Right press below, this leaves the saved x 1.1 mm further on. So the
    // IDNO close keeps this first nudge in the model instead of reverting it.
    QTest::keyClick(&form.Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    // Queued before close. The scripted prompt checks the question and answers IDCANCEL, which
    // keeps the window open.
    prompts_.ExpectMessage("报表已修改,是否保存?", IDCANCEL);
    form.close();  // 取消: the designer stays open with its changes
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Model().Modified());
    prompts_.ExpectMessage("报表已修改,是否保存?", IDNO);
    form.close();
    EXPECT_TRUE(prompts_.AllAnswered());
    EXPECT_FALSE(form.isVisible());

    // Reopens the same form object after the IDNO close. The model's state carries over.
    form.show();
    QTest::keyClick(&form.Canvas(), Qt::Key_Right);
    prompts_.ExpectMessage("报表已修改,是否保存?", IDYES);
    form.close();
    EXPECT_FALSE(form.isVisible());
  };
  const double before = report_.Template().objects[0].x;
  EXPECT_TRUE(report_.DesignReport());
  // Only the IDYES close produces an OnSaveReport call; the IDCANCEL and IDNO closes produce none.
  ASSERT_EQ(saves_.size(), 1u);
  TReport loaded;
  loaded.LoadFromBlob(saves_[0].blob);
  EXPECT_NEAR(loaded.Template().objects[0].x, before + 1.1, 1e-9);
}

TEST_F(DesignerFormTest, RestrictionsHideTheirCommands) {
  // Each flag hides one command: not creating hides NewBtn, not loading hides OpenBtn, and not
  // editing variables hides VariablesBtn. Save, preview and page setup stay visible.
  component_.Restrictions = rmdrDontCreateReport | rmdrDontLoadReport | rmdrDontEditVariables;
  steps_.steps = [](TReportDesignerForm& form) {
    for (const char* name : {"NewBtn", "OpenBtn", "VariablesBtn"}) EXPECT_TRUE(Named<QToolButton>(form, name)->isHidden()) << name;
    for (const char* name : {"DesignSaveBtn", "DesignPreviewBtn", "PageSetupBtn"})
      EXPECT_FALSE(Named<QToolButton>(form, name)->isHidden()) << name;
    form.close();
  };
  report_.DesignReport();
}

TEST_F(DesignerFormTest, PreviewPreparesTheTemplateAsItStandsWithTheReportsVariables) {
  steps_.steps = [this](TReportDesignerForm& form) {
    // Adds a third object at 20, 100 mm without saving, so the preview must be prepared from the
    // unsaved template.
    form.Model().AddObject(TObjectKind::Text, 20, 100);
    QTest::mouseClick(Named<QToolButton>(form, "DesignPreviewBtn"), Qt::LeftButton);
    // preview_ is the fixture's fake preview port, which records each document shown. One page
    // means the edited template prepared into a single page.
    ASSERT_EQ(preview_.ShownPreviews().size(), 1u);
    EXPECT_EQ(preview_.ShownPreviews()[0].pages, 1u);
    // The unsaved object makes the close ask a question; IDNO answers it without saving.
    prompts_.ExpectMessage({}, IDNO);
    form.close();
  };
  report_.DesignReport();
}

TEST_F(DesignerFormTest, PaletteToolsPlaceObjectsAndPageSetupTakesTheBackgroundsPaperSize) {
  reporttest::TempDir dir;
  // A scanned form of 800 x 400 pixels at 200 dpi: 101.6 x 50.8 mm.
  QImage scan(800, 400, QImage::Format_RGB32);
  scan.fill(Qt::white);
  // 7874 dots per metre is 200 dpi, so 800 px comes to 800 / 200 × 25.4 = 101.6 mm and 400 px to
  // 50.8 mm. These are the sizes the prompt below quotes.
  scan.setDotsPerMeterX(7874);
  scan.setDotsPerMeterY(7874);
  const std::string file = dir / "form.png";
  ASSERT_TRUE(scan.save(QString::fromStdString(file)));

  steps_.steps = [&](TReportDesignerForm& form) {
    QTest::mouseClick(Named<QToolButton>(form, "BarcodeTool"), Qt::LeftButton);
    // With BarcodeTool checked, one click places a barcode with its corner at the click point. The
    // 0.3 mm tolerance covers pixel rounding in ToPixels.
    QTest::mouseClick(&form.Canvas(), Qt::LeftButton, {}, form.Canvas().ToPixels(30, 60).toPoint());
    ASSERT_EQ(form.Model().Template().objects.size(), 3u);
    const TReportObject& code = form.Model().Template().objects[2];
    EXPECT_EQ(code.kind, TObjectKind::Barcode);
    EXPECT_NEAR(code.x, 30, 0.3);
    EXPECT_NEAR(code.y, 60, 0.3);
    // After placing an object, the palette falls back to SelectTool.
    EXPECT_TRUE(Named<QToolButton>(form, "SelectTool")->isChecked());

    // Both answers are queued before PageSetupBtn is pressed, because the page setup dialog runs
    // modally and the test cannot act until it closes.
    files_.Expect(TFileDialogKind::Open, file);
    prompts_.ExpectMessage("按底图大小 101.6 x 50.8 mm 设置纸张?", IDYES);
    // WhenModal polls from the event loop that the modal dialog runs, so these clicks happen
    // inside the dialog's exec.
    uitest::WhenModal([](QWidget& dialog) {
      QTest::mouseClick(Named<QPushButton>(dialog, "LoadBackgroundBtn"), Qt::LeftButton);
      Named<QCheckBox>(dialog, "OverlayPrintCB")->setChecked(true);
      QTest::mouseClick(Named<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(Named<QToolButton>(form, "PageSetupBtn"), Qt::LeftButton);
    EXPECT_TRUE(prompts_.AllAnswered());
    const TReportTemplate& t = form.Model().Template();
    EXPECT_DOUBLE_EQ(t.page.width, 101.6);
    EXPECT_DOUBLE_EQ(t.page.height, 50.8);
    EXPECT_TRUE(t.overlayPrint);
    ASSERT_GE(t.page.background, 0);
    EXPECT_EQ(t.pictures[size_t(t.page.background)]->width, 800);
    // A single Undo takes back the background, the paper size and the overlay flag together.
    // background returns to -1, its value before any picture was loaded.
    form.Model().Undo();  // page setup is one step
    EXPECT_EQ(form.Model().Template().page.background, -1);
    prompts_.ExpectMessage({}, IDNO);
    form.close();
  };
  report_.DesignReport();
}

TEST_F(DesignerFormTest, PageSetupMovesAndScalesTheBackgroundAsOneUndoableStep) {
  // A scanned form: white with a black frame 6 px wide and two red lines.
  QImage scan(460, 254, QImage::Format_RGB32);
  scan.fill(Qt::black);
  QPainter painter(&scan);
  painter.fillRect(scan.rect().adjusted(6, 6, -6, -6), Qt::white);
  painter.fillRect(QRect(6, 80, 448, 3), Qt::red);
  painter.fillRect(QRect(230, 6, 3, 242), Qt::red);
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  scan.save(&buffer, "PNG");
  TReportTemplate t = reporttest::Waybill({"[收件人]", "寄件人"});
  // AddPicture returns the index that page.background refers to. It is 0 here, as checked below.
  t.page.background = t.AddPicture(MakePicture(png.toStdString(), "t", "scan"));
  report_.SetTemplate(t);

  steps_.steps = [&](TReportDesignerForm& form) {
    uitest::WhenModal([](QWidget& dialog) {
      // The background is placed at 100 mm left and 40.3 mm down, and drawn at 50 %.
      Named<QDoubleSpinBox>(dialog, "BackgroundLeftEdit")->setValue(100);
      Named<QDoubleSpinBox>(dialog, "BackgroundTopEdit")->setValue(40.3);
      Named<QDoubleSpinBox>(dialog, "BackgroundScaleEdit")->setValue(50);
      uitest::Screenshot(dialog, "page-setup-background");
      QTest::mouseClick(Named<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(Named<QToolButton>(form, "PageSetupBtn"), Qt::LeftButton);
    const TReportPage& page = form.Model().Template().page;
    EXPECT_DOUBLE_EQ(page.backgroundLeft, 100);
    EXPECT_DOUBLE_EQ(page.backgroundTop, 40.3);
    EXPECT_DOUBLE_EQ(page.backgroundScale, 50);
    EXPECT_EQ(page.background, 0);

    // The canvas draws it there: 100..215 x 40.3..104 mm, the frame inside.
    DesignCanvas& canvas = form.Canvas();
    // Grabs the canvas again on every probe, so each check sees the current paint. Any pixel that
    // is not pure white counts as painted.
    auto painted = [&](double x, double y) {
      return canvas.grab().toImage().pixel(canvas.ToPixels(x, y).toPoint()) != qRgb(255, 255, 255);
    };
    // Probes half a millimetre inside and outside opposite corners of the placed scan. Inside
    // lands on its black frame; outside lands on white page.
    EXPECT_TRUE(painted(100.5, 40.8));
    EXPECT_FALSE(painted(99.5, 39.8));
    EXPECT_TRUE(painted(214.5, 103.3));
    EXPECT_FALSE(painted(215.5, 104.8));
    uitest::Screenshot(form, "designer-moved-background");

    // Undo restores left 0, top 0 and scale 100, the values before the dialog, and Redo brings
    // back all three at once.
    form.Model().Undo();
    EXPECT_EQ(form.Model().Template().page.backgroundLeft, 0);
    EXPECT_EQ(form.Model().Template().page.backgroundTop, 0);
    EXPECT_EQ(form.Model().Template().page.backgroundScale, 100);
    form.Model().Redo();
    EXPECT_DOUBLE_EQ(form.Model().Template().page.backgroundScale, 50);
    // The saved template carries the place.
    QTest::mouseClick(Named<QToolButton>(form, "DesignSaveBtn"), Qt::LeftButton);
    ASSERT_EQ(saves_.size(), 1u);
    // ReadTemplate parses the saved blob, so the background place survives serialisation.
    EXPECT_DOUBLE_EQ(ReadTemplate(saves_[0].blob).page.backgroundTop, 40.3);
    form.close();
  };
  report_.DesignReport();
}

TEST_F(DesignerFormTest, ExpressionEditorListsTheDictionaryAndInsertsOnDoubleClick) {
  TReportDictionary dictionary;
  dictionary.AddCategory("收件信息");
  dictionary.SetVariable("收件人", "张三");
  TExpressionEditor editor("a ", true, dictionary, nullptr);
  QTreeWidget& tree = editor.Tree();
  // The category is the first entry; this check only requires at least two more top-level entries
  // besides it.
  ASSERT_GE(tree.topLevelItemCount(), 3);
  QTreeWidgetItem* category = tree.topLevelItem(0);
  EXPECT_EQ(category->text(0), "收件信息");
  EXPECT_FALSE(category->flags() & Qt::ItemIsEditable);
  // A category is not insertable: Insert returns false and leaves the text as it was. Its child
  // variable is appended as [name] after the existing "a ".
  EXPECT_FALSE(editor.Insert(category));
  EXPECT_TRUE(editor.Insert(category->child(0)));
  EXPECT_EQ(editor.Text(), "a [收件人]");
  // CheckBtnClick returns true for the inserted expression.
  EXPECT_TRUE(editor.CheckBtnClick());
  editor.show();
  uitest::Screenshot(editor, "expression-editor");
}

// Drags with the left button held from one page point (mm) to another.
void DragOut(DesignCanvas& canvas, QPointF from, QPointF to) {
  QTest::mousePress(&canvas, Qt::LeftButton, {}, canvas.ToPixels(from.x(), from.y()).toPoint());
  QTest::mouseMove(&canvas, canvas.ToPixels((from.x() + to.x()) / 2, (from.y() + to.y()) / 2).toPoint());
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, canvas.ToPixels(to.x(), to.y()).toPoint());
}

TEST_F(DesignerFormTest, ObjectsAreDraggedOutToTheirSizeAQrShowsAsAQrAndEnterCommitsTheText) {
  reporttest::TempDir dir;
  const std::string qrData = "https://example.com/track?no=7700123456789";
  steps_.steps = [&](TReportDesignerForm& form) {
    DesignCanvas& canvas = form.Canvas();
    QTest::mouseClick(Named<QToolButton>(form, "TextTool"), Qt::LeftButton);
    // Dragging from 20, 40 to 70, 52 mm gives a 50 × 12 mm text object at the press point.
    DragOut(canvas, {20, 40}, {70, 52});
    QTest::mouseClick(Named<QToolButton>(form, "BarcodeTool"), Qt::LeftButton);
    // Dragging from 130, 30 to 160, 60 mm gives a 30 × 30 mm barcode.
    DragOut(canvas, {130, 30}, {160, 60});
    const auto& objects = form.Model().Template().objects;
    ASSERT_EQ(objects.size(), 4u);
    const TReportObject& text = objects[2];
    EXPECT_EQ(text.kind, TObjectKind::Text);
    EXPECT_NEAR(text.x, 20, 0.3);
    EXPECT_NEAR(text.y, 40, 0.3);
    EXPECT_NEAR(text.w, 50, 0.3);
    EXPECT_NEAR(text.h, 12, 0.3);
    EXPECT_NEAR(objects[3].w, 30, 0.3);
    EXPECT_NEAR(objects[3].h, 30, 0.3);

    // The code becomes a QR: the page shows a QR symbol a reader decodes.
    TReportObject qr = objects[3];
    qr.symbology = TBarcodeKind::QrCode;
    qr.text = qrData;
    form.Model().SetObject({-1, 3}, qr);
    form.Model().ClearSelection();  // no handles over the finder patterns
    canvas.ModelChanged();
    uitest::Screenshot(form, "designer-qr");
    // Grabs 125..165 × 25..65 mm: the 30 mm code at 130..160 plus 5 mm on each side, giving the
    // reader white space around the symbol.
    const QPointF topLeft = canvas.ToPixels(125, 25), bottomRight = canvas.ToPixels(165, 65);
    canvas.grab(QRect(topLeft.toPoint(), bottomRight.toPoint())).save(QString::fromStdString(dir / "canvas-qr.png"));
    if (!qgetenv("QUILLO_SCREENSHOTS").isEmpty()) QFile::copy(QString::fromStdString(dir / "canvas-qr.png"), qgetenv("QUILLO_SCREENSHOTS") + "/canvas-qr.png");
    // Runs the zbarimg barcode reader on the grab. Its raw output is the decoded data followed by
    // a newline.
    EXPECT_EQ(qttest::RunCommand("zbarimg --quiet --raw " + qttest::Quoted(dir / "canvas-qr.png")).out, qrData + "\n");

    // Enter in 内容 commits the typed text; no editor window opens.
    form.Model().Select({-1, 2});
    canvas.ModelChanged();
    auto* content = Named<QLineEdit>(form, "ObjTextEdit");
    bool editorOpened = false;
    QTimer watch;
    // Polls every 10 ms. Any modal window other than the form means an editor opened; closing it
    // keeps the test from blocking.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &form) {
        editorOpened = true;
        modal->close();
      }
    });
    watch.start(10);
    content->setFocus();
    content->setText("寄件人：[寄件人姓名]");
    QTest::keyClick(content, Qt::Key_Return);
    watch.stop();
    EXPECT_FALSE(editorOpened);
    EXPECT_EQ(form.Model().Template().objects[2].text, "寄件人：[寄件人姓名]");
    EXPECT_TRUE(form.isVisible());
    uitest::Screenshot(form, "designer-drag-out");
    QTest::mouseClick(Named<QToolButton>(form, "DesignSaveBtn"), Qt::LeftButton);
    form.close();
  };
  EXPECT_TRUE(report_.DesignReport());
  ASSERT_EQ(saves_.size(), 1u);

  // The saved template printed to PDF: the QR reads back.
  TReport saved;
  saved.LoadFromBlob(saves_[0].blob);
  // Prepares the reloaded report, so the printed check covers what was saved rather than the live
  // model.
  ASSERT_TRUE(saved.PrepareReport());
  ExportPdf(saved.PreparedPages(), dir / "designed.pdf");
  const QImage page = qttest::RasterisePdf(dir / "designed.pdf", 203);
  // Converts millimetres to pixels at 203 dpi with ×203 / 25.4 and truncates. For example, 125 mm
  // becomes 999 px, 25 mm becomes 199 px and 40 mm becomes 319 px.
  const QRect qrArea(int(125 * 203 / 25.4), int(25 * 203 / 25.4), int(40 * 203 / 25.4), int(40 * 203 / 25.4));
  page.copy(qrArea).save(QString::fromStdString(dir / "printed-qr.png"));
  EXPECT_EQ(qttest::RunCommand("zbarimg --quiet --raw " + qttest::Quoted(dir / "printed-qr.png")).out, qrData + "\n");
}

}  // namespace
}  // namespace quillo
