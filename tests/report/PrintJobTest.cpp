/*
 * Checks printing through the fake printer, print dialog, preview, designer and registry that
 * PrintFixture provides. TwoPages gives a two-page waybill, and OnEndPrintPage records each
 * printed page with the copy being printed, so tests can check page order, copies, cancels and
 * failures. Further cases cover a composite of three reports, choosing the printer, print settings
 * stored per report name in the registry, and saving from the designer.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "report/CompositeReport.h"
#include "report/Report.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

using namespace reporttest;

// A waybill whose second page comes from a summary band that starts a new page.
TReportTemplate TwoPages() {
  TReportTemplate t = Waybill({"[收件人姓名]"});
  TReportBand second = Band(btReportSummary, "Second", 10, {Text("P", 0, 0, 50, 5, "[PAGE#]/[TOTALPAGES]")});
  second.newPageBefore = true;
  t.bands.push_back(Band(btReportTitle, "First", 10, {Text("P", 0, 0, 50, 5, "[PAGE#]/[TOTALPAGES]")}));
  t.bands.push_back(second);
  return t;
}

class PrintJobs : public PrintFixture {
 protected:
  PrintJobs() {
    report_.SetTemplate(TwoPages());
    // PrintingCopy is read inside the handler. Copies count from 1 while printing, and the value
    // is 0 again afterwards.
    report_.OnEndPrintPage = [this](int page) { events_.push_back({page, report_.PrintingCopy()}); };
  }
  TReport report_;
  std::vector<std::pair<int, int>> events_;  // page, copy
};

TEST_F(PrintJobs, TwoPagesTimesTwoCopiesFireFourEventsInCollatedOrder) {
  report_.SetReportName("发货单");
  report_.ShowPrintDialog = false;
  report_.DefaultCopies = 2;
  ASSERT_TRUE(report_.PrintReport());
  // Collated, two pages times two copies print pages 0 and 1 for copy 1, then both again for copy
  // 2, and the single job holds all four pages.
  EXPECT_EQ(events_, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  const auto& job = printer_.Jobs()[0];
  EXPECT_EQ(job.title, "发货单");
  EXPECT_EQ(job.settings.printerName, "仓库");
  EXPECT_EQ(job.pages.size(), 4u);
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(report_.PrintingCopy(), 0);

  events_.clear();
  // The dialog now turns collation off, so each page prints twice before the next: {0,1}, {0,2},
  // {1,1}, {1,2}.
  dialog_.ExpectOk([](TPrintJobSettings& s) { s.collate = false; });
  report_.ShowPrintDialog = true;
  ASSERT_TRUE(report_.PrintPreparedReport());
  EXPECT_EQ(dialog_.Shown().at(0).copies, 2);
  EXPECT_EQ(events_, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 1}, {1, 2}}));
}

TEST_F(PrintJobs, CancelPrintsNothingAndPreviewAndPrepareFireNothing) {
  dialog_.ExpectCancel();
  EXPECT_FALSE(report_.PrintReport());
  EXPECT_TRUE(printer_.Jobs().empty());
  // Previewing alone never fires OnEndPrintPage. Only printing from the preview does, and a page
  // range of 2 prints page index 1 only.
  report_.ShowReport();  // closed without printing
  ASSERT_EQ(preview_.ShownPreviews().size(), 1u);
  EXPECT_EQ(preview_.ShownPreviews()[0].pages, 2u);
  EXPECT_TRUE(events_.empty());

  // The preview's print button prints, with the events.
  dialog_.ExpectOk([](TPrintJobSettings& s) { s.pageRange = "2"; });
  preview_.PressPrintOnNextShow(1);
  report_.ShowPreparedReport();
  EXPECT_EQ(preview_.ShownPreviews()[1].printResults, std::vector<bool>{true});
  EXPECT_EQ(events_, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_TRUE(dialog_.AllAnswered());
}

TEST_F(PrintJobs, AThrowingHandlerStopsFurtherPagesAndEndsTheJob) {
  report_.ShowPrintDialog = false;
  report_.OnEndPrintPage = [](int page) {
    if (page == 0) throw std::runtime_error("marking failed");
  };
  // The handler's exception leaves PrintReport after page 0. The job is still ended normally
  // rather than aborted, and the copy counter is reset.
  EXPECT_THROW(report_.PrintReport(), std::runtime_error);
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  EXPECT_EQ(printer_.Jobs()[0].pages.size(), 1u);
  EXPECT_TRUE(printer_.Jobs()[0].ended);
  EXPECT_FALSE(printer_.Jobs()[0].aborted);
  EXPECT_EQ(report_.PrintingCopy(), 0);

  // A printer failure aborts the job before any event for that page.
  report_.OnEndPrintPage = [this](int page) { events_.push_back({page, 0}); };
  printer_.FailAtPage(2);
  // A printer failure instead aborts the job and propagates, and only page 0 got its event.
  EXPECT_THROW(report_.PrintPreparedReport(), std::runtime_error);
  EXPECT_TRUE(printer_.Jobs()[1].aborted);
  EXPECT_EQ(events_, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(PrintJobs, CompositeOfThreeCountsEventsAcrossTheDocumentAndRestartsPageNumbers) {
  const std::string bytes = WriteTemplate(Waybill({"[收件人姓名] [PAGE#]/[TOTALPAGES]"}));
  TReport orders[3];
  TCompositeReport composite;
  const char* names[] = {"张三", "李四", "王五"};
  for (int i = 0; i < 3; ++i) {
    orders[i].LoadFromBlob(bytes);
    orders[i].Dictionary().SetVariable("收件人姓名", Variant(names[i]));
    composite.AddReport(&orders[i]);
  }
  EXPECT_EQ(orders[0].SharedTemplate(), orders[2].SharedTemplate());
  std::vector<int> pages;
  composite.OnEndPrintPage = [&](int page) { pages.push_back(page); };
  composite.SetReportName("中通");
  composite.SetOverlayPrint(true);
  composite.ShowPrintDialog = false;
  ASSERT_TRUE(composite.PrintReport());
  // Page indexes run on across the composite's three reports, while each report's own PAGE# and
  // TOTALPAGES restart, so the second report prints its name followed by 1/1.
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
  const auto& doc = composite.PreparedPages().Pages();
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[1].items.at(0).lines.at(0), "李四 1/1");
  EXPECT_FALSE(printer_.Jobs().at(0).pages.at(0).printBackground);  // overlay: the form is on the paper
  composite.Clear();
  EXPECT_TRUE(composite.Reports().empty());
  // After Clear there is nothing to prepare, so PrepareReport returns false.
  EXPECT_FALSE(composite.PrepareReport());
}

TEST_F(PrintJobs, PrinterRules) {
  TReport report;
  EXPECT_EQ(report.PrinterName(), "仓库");  // the default printer
  report.SetPrinterName("办公室");
  EXPECT_EQ(report.PrinterName(), "办公室");
  // An empty name keeps the current printer, and an unknown one falls back to the default, here
  // 仓库.
  report.SetPrinterName("");  // empty keeps
  EXPECT_EQ(report.PrinterName(), "办公室");
  report.Clear();  // keeps the printer
  EXPECT_EQ(report.PrinterName(), "办公室");
  report.SetPrinterName("已删除的打印机");  // unknown: the default
  EXPECT_EQ(report.PrinterName(), "仓库");

  // A saved printer applies on naming; a saved one no longer installed gives the default.
  TRegistry reg(registry_);
  reg.OpenKey("\\Software\\Quillo\\ReportSettings\\顺丰", true);
  reg.WriteString("PrinterName", "办公室");
  // Naming the report reads the printer saved under that name, falling back to the default when
  // that printer is not installed.
  report.SetReportName("顺丰");
  EXPECT_EQ(report.PrinterName(), "办公室");
  reg.WriteString("PrinterName", "已删除的打印机");
  report.SetReportName("顺丰");
  EXPECT_EQ(report.PrinterName(), "仓库");
}

TEST_F(PrintJobs, SettingsLoadOnNamingAndSaveWhenTheDialogChangesThem) {
  TRegistry reg(registry_);
  reg.OpenKey("\\Software\\Quillo\\ReportSettings\\圆通", true);
  reg.WriteString("mmPrintOffsetLeft", "2.5");
  reg.WriteString("mmPrintOffsetTop", "abc");  // not a number: 0
  reg.WriteInteger("Copies", 3);
  // Naming loads the saved settings. Offsets are stored as text, so abc reads as 0, and the saved
  // Copies value of 3 is shown in the dialog.
  report_.SetReportName("圆通");
  report_.PrepareReport();
  dialog_.ExpectOk();
  ASSERT_TRUE(report_.PrintPreparedReport());
  const TPrintJobSettings& shown = dialog_.Shown().at(0);
  EXPECT_EQ(shown.offsetLeft, 2.5);
  EXPECT_EQ(shown.offsetTop, 0);
  EXPECT_EQ(shown.copies, 3);
  EXPECT_EQ(printer_.Jobs().at(0).pages.at(0).offsetLeft, 2.5);
  // Accepting the dialog without changes saves nothing, so the unparsable value stays.
  EXPECT_EQ(reg.ReadString("mmPrintOffsetTop"), "abc");  // unchanged: nothing saved

  dialog_.ExpectOk([](TPrintJobSettings& s) {
    s.offsetTop = -1.25;
    s.printerName = "办公室";
    s.copies = 1;
  });
  // Once the dialog changes something, the settings are written under the report name: offsets as
  // strings, printer, copies and collate.
  ASSERT_TRUE(report_.PrintPreparedReport());
  reg.OpenKey("\\Software\\Quillo\\ReportSettings\\圆通", false);
  EXPECT_EQ(reg.GetDataType("mmPrintOffsetLeft"), TRegDataType::rdString);
  EXPECT_EQ(reg.ReadString("mmPrintOffsetLeft"), "2.5");
  EXPECT_EQ(reg.ReadString("mmPrintOffsetTop"), "-1.25");
  EXPECT_EQ(reg.ReadString("PrinterName"), "办公室");
  EXPECT_EQ(reg.ReadInteger("Copies"), 1);
  EXPECT_EQ(reg.ReadInteger("Collate"), 1);
  EXPECT_EQ(report_.PrinterName(), "办公室");

  // A composite loads a template's settings by name.
  TCompositeReport composite;
  composite.LoadPrintSettings("圆通");
  EXPECT_EQ(composite.Settings().offsetTop, -1.25);
  EXPECT_EQ(composite.PrinterName(), "办公室");
}

TEST_F(PrintJobs, TheDesignerSavesThroughItsEvent) {
  TReportDesigner designer;
  // The three flags combine to 7, which the design session receives as its restrictions.
  designer.Restrictions = rmdrDontCreateReport | rmdrDontLoadReport | rmdrDontEditVariables;
  std::vector<bool> saveAsCalls;
  designer.OnSaveReport = [&](TReport&, std::string& name, bool saveAs, bool& saved) {
    EXPECT_TRUE(saved);
    EXPECT_EQ(name, "圆通");
    saveAsCalls.push_back(saveAs);
  };
  report_.SetReportName("圆通");
  designer_.OnNextDesign([](TReportDesignSession& session) {
    EXPECT_EQ(session.prepared.Pages().size(), 2u);  // prepared before designing
    session.tmpl.objects[0].text = "寄: [收件人姓名]";
    EXPECT_TRUE(session.save(false));
  });
  // Saving from the session calls OnSaveReport with saved already true, the report name and saveAs
  // false, and the report then holds the edited template.
  EXPECT_TRUE(report_.DesignReport());
  EXPECT_EQ(designer_.LastRestrictions(), 7u);
  EXPECT_EQ(saveAsCalls, std::vector<bool>{false});
  EXPECT_EQ(ReadTemplate(report_.SaveToBlob()).objects[0].text, "寄: [收件人姓名]");
  EXPECT_TRUE(events_.empty());

  designer_.OnNextDesign([](TReportDesignSession&) {});  // closed without saving
  // Closing the designer without saving makes DesignReport return false.
  EXPECT_FALSE(report_.DesignReport());
}

}  // namespace
}  // namespace quillo
