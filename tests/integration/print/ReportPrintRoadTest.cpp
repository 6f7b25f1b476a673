// The waybill roads: the print-or-preview table, the number window, the
// ZTO mark step, the electronic refusal, the stale confirmation, and the
// batch job's marks.
#include "PrintRoadFixture.h"

namespace quillo::printtest {
namespace {

// True when part occurs anywhere in text; used to look for names and marks in the text of rendered
// pages.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs LoadMyReport from the main window with action "S" under four settings of the dialog
// (PCCB3), direct (PCCB2) and number (PCCB7) boxes. Each case checks whether a print job or a
// preview appears, which printer the job used and which mark ends up stored for the order.
TEST_F(PrintRoadTest, MainWindowWaybillFollowsItsBoxes) {
  const int32_t bh = Order("张三");
  program.CurBH = bh;
  program.PrintType = "D";
  main.PCCB4.SetChecked(true);
  struct Case {
    bool dialogBox, directBox, numberBox;
    const char* number;  // typed in the number window; nullptr: cancelled
    const char* printer;  // PrintABox; empty keeps the report's printer
    // The printer name the print job must report.
    const char* used;
    // True expects exactly one print job and no preview; false expects the reverse.
    bool printed;
    // The expected Mark(bh) string once the road has run.
    const char* mark;
  };
  // Example: in the second case the number window answers "100" and the printer box holds "办公室",
  // so the job goes to that printer and the mark reads "True|中通|100|". With PCCB2 off, the fourth
  // case only previews and leaves "False|||".
  const Case cases[] = {
      {true, true, true, nullptr, "", "仓库", true, "True|中通||"},  // cancelled: prints without a number
      {true, true, true, "100", "办公室", "办公室", true, "True|中通|100|"},
      {false, true, false, nullptr, "", "办公室", true, "True|中通||"},
      {true, false, true, "300", "仓库", "", false, "False|||"},  // preview only: nothing marked
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's printer and its number, or "-" when the window is
    // cancelled.
    SCOPED_TRACE(std::string(c.printer) + (c.number ? c.number : "-"));
    Add("fhm", {});  // fresh state for the mark
    auto row = Table("fhm", "BH=" + std::to_string(bh));
    row->Edit();
    row->FieldByName("YDY").SetAsBoolean(false);
    row->FieldByName("SKDD").SetAsString("");
    row->FieldByName("SKDDH").SetAsString("");
    row->Post();
    row.reset();
    // Empties both recorders so that the counts below hold for this case alone.
    printer.jobs.clear();
    preview.shown.clear();
    main.PCCB3.SetChecked(c.dialogBox);
    main.PCCB2.SetChecked(c.directBox);
    main.PCCB7.SetChecked(c.numberBox);
    main.PrintABox.SetText(c.printer);
    // The number window is scripted only when its box is on. With no number, its CloseBtn is
    // clicked, so the job runs without a number.
    if (c.numberBox) {
      if (c.number)
        ExpectNumberWindow(c.number);
      else
        dialogs.Expect("TInputKDDHForm", {ScriptedDialogs::Click("CloseBtn")});
    }
    // The print dialog is scripted only for PCCB3 off with PCCB2 on, so no other case may open it.
    if (!c.dialogBox && c.directBox) printDialog.ExpectOk();
    EXPECT_TRUE(road->LoadMyReport("中通快递单", "S"));
    EXPECT_EQ(printer.jobs.size(), c.printed ? 1u : 0u);
    EXPECT_EQ(preview.shown.size(), c.printed ? 0u : 1u);
    if (c.printed) {
      EXPECT_EQ(printer.jobs[0].title, "中通快递单");
      EXPECT_EQ(printer.jobs[0].settings.printerName, c.used);
      // The first page carries the customer's name, which shows the report was filled from the
      // current order.
      EXPECT_TRUE(Contains(printer.jobs[0].pages.at(0), "张三"));
    }
    EXPECT_EQ(Mark(bh), std::string(c.mark));
  }
  // Cases 1, 2 and 4 turn on the number box, and that gives these three recorded dialogs.
  EXPECT_EQ(dialogs.History().size(), 3u);
  // An empty name, an unknown template and a non-waybill template each make LoadMyReport return
  // false.
  EXPECT_FALSE(road->LoadMyReport("", "S"));
  EXPECT_FALSE(road->LoadMyReport("无此模板", "S"));
  EXPECT_FALSE(road->LoadMyReport("发货单", "S"));  // a dispatch note is no waybill template
  printer.jobs.clear();
  preview.shown.clear();
  EXPECT_TRUE(road->LoadMyReport("EMS快递单", "X"));  // another action stops after the variables
  EXPECT_TRUE(printer.jobs.empty() && preview.shown.empty());
  // Action "X" sets the courier from the template name and defines the report variables, but opens
  // no designer.
  EXPECT_EQ(designer.Sessions(), 0);
  EXPECT_EQ(program.CurKDGS, "EMS");
  EXPECT_NE(road->RMReport1.Dictionary().Find("收件人姓名"), nullptr);
}

// The number window's confirmation during a previewed job leaves InputKDDHOK true. A later direct
// job without the window must not take "500" as its number: only the courier is stored.
TEST_F(PrintRoadTest, AConfirmationOfAPreviewedJobDoesNotNumberALaterJobWithoutTheWindow) {
  const int32_t bh = Order("张三");
  program.CurBH = bh;
  program.PrintType = "D";
  main.PCCB3.SetChecked(true);
  main.PCCB7.SetChecked(true);
  ExpectNumberWindow("500");
  road->LoadMyReport("中通快递单", "S");  // previewed only
  EXPECT_TRUE(program.InputKDDHOK);
  main.PCCB7.SetChecked(false);
  main.PCCB2.SetChecked(true);
  road->LoadMyReport("中通快递单", "S");
  EXPECT_EQ(Mark(bh), "False|中通||");
}

// While the preview is open, CurBH moves to another order. Pressing print must still mark the
// order the report was prepared for.
TEST_F(PrintRoadTest, ThePreviewsPrintButtonMarksTheOrderThatWasPrepared) {
  const int32_t shown = Order("张三"), later = Order("李四");
  program.CurBH = shown;
  program.PrintType = "D";
  main.PCCB3.SetChecked(true);
  main.PCCB4.SetChecked(true);
  main.PCCB7.SetChecked(true);
  ExpectNumberWindow("700");
  preview.pressPrint = 1;
  TPreviewPort* real = &preview;
  // A request shows another order while the preview is open.
  struct MovingPreview : TPreviewPort {
    TPreviewPort* inner;
    TProgramState* program;
    int32_t to;
    void Show(TReportPreview& p) override {
      program->CurBH = to;
      inner->Show(p);
    }
  } moving;
  moving.inner = real;
  moving.program = &program;
  moving.to = later;
  // Puts the moving preview in place of the preview port for the rest of this test.
  ScopedPort<TPreviewPort> scoped(moving);
  road->LoadMyReport("中通快递单", "S");
  EXPECT_EQ(Mark(shown), "True|中通|700|");
  EXPECT_EQ(Mark(later), "False|||");
}

// An electronic template started from the main window with the number box on is refused with a
// prompt. No job is made, InputKDDHOK is cleared and no mark is fetched, yet the call still
// returns true and sets CurKDGS.
TEST_F(PrintRoadTest, ElectronicTemplateFromTheMainWindowIsRefusedWithoutTheNumberWindow) {
  main.PCCB7.SetChecked(true);
  main.PCCB2.SetChecked(true);
  program.InputKDDHOK = true;
  prompts.ExpectMessage("请从数据窗口中勾选本订单进行同步数据后打印");
  EXPECT_TRUE(road->LoadMyReport("中通电子快递单", "S"));
  EXPECT_TRUE(printer.jobs.empty());
  EXPECT_FALSE(program.InputKDDHOK);
  EXPECT_EQ(program.CurKDGS, "中通电子");
  EXPECT_TRUE(services.asked.empty());
}

// With ZTOCB on, printing the ZTO template asks the service once with the full address and writes
// the reply into MDDEdit. The progress window records two events.
TEST_F(PrintRoadTest, ZtoMarkOnlyForExactlyZtoWithTheProgressWindow) {
  main.ZTOCB.SetChecked(true);
  main.PCCB3.SetChecked(true);
  EXPECT_TRUE(road->LoadMyReport("中通快递单", "S"));
  EXPECT_EQ(services.asked, std::vector<std::string>{"浙江省 杭州市 西湖区 文三路1号"});
  EXPECT_EQ(main.MDDEdit.Text(), "浙江 杭州 02");
  ASSERT_EQ(progress.Events().size(), 2u);
  EXPECT_EQ(progress.Events()[0].title, "正在获取中通大头笔...");
  EXPECT_EQ(progress.Events()[0].value, 1);

  services.mark.clear();  // an empty mark changes nothing
  road->LoadMyReport("中通快递单", "S");
  EXPECT_EQ(main.MDDEdit.Text(), "浙江 杭州 02");
  // Action "D" opens one designer session and asks the service for nothing.
  road->LoadMyReport("中通快递单", "D");  // designing fetches nothing
  road->LoadMyReport("EMS快递单", "S");
  // Only the first call and the empty-mark call asked: neither "D" nor the EMS template fetches a
  // mark.
  EXPECT_EQ(services.asked.size(), 2u);
  EXPECT_EQ(designer.Sessions(), 1);
}

// LoadMyReportDB works on one list row. With ZTOCB and PNCB12 on, the fetched mark is stored in
// the row and shows on the printed page.
TEST_F(PrintRoadTest, OneRowWaybillStoresTheMarkAndPrintsTheRow) {
  const int32_t bh = Order("王五");
  OpenList();
  // Positions the list on the order, so the road reads that row.
  list.rows->Locate("BH", Variant(bh), 0);
  program.PrintType = "S";
  main.ZTOCB.SetChecked(true);
  main.PNCB12.SetChecked(true);
  main.PCCB3.SetChecked(true);
  main.PCCB2.SetChecked(true);
  EXPECT_TRUE(road->LoadMyReportDB("中通快递单", *list.rows));
  EXPECT_EQ(Mark(bh), "False|中通||浙江 杭州 02");
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_TRUE(Contains(printer.jobs[0].pages.at(0), "王五"));
  EXPECT_TRUE(Contains(printer.jobs[0].pages.at(0), "浙江 杭州 02"));

  // Electronic without the branch wired: nothing printed, still true.
  EXPECT_TRUE(road->LoadMyReportDB("中通电子快递单", *list.rows));
  // Without ElectronicBranch, the electronic template prints nothing.
  EXPECT_EQ(printer.jobs.size(), 1u);
  int sent = 0;
  // Once the branch is set, it is called once with batch false and its success lets the job print.
  road->ElectronicBranch = [&](TDataSet&, bool batch) {
    EXPECT_FALSE(batch);
    ++sent;
    return true;
  };
  EXPECT_TRUE(road->LoadMyReportDB("中通电子快递单", *list.rows));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(printer.jobs.size(), 2u);
  EXPECT_FALSE(road->LoadMyReportDB("无此模板", *list.rows));
}

// Batch printing over the rows where SEL=True: the third order is made unticked and is left out.
// The three ticked orders become three pages of one job, each numbered and marked, and afterwards
// the list is refreshed and the reports and tables are released.
TEST_F(PrintRoadTest, BatchPrintsOneReportPerTickedOrderNumbersThemAndRefreshesTheList) {
  const int32_t a = Order("甲"), b = Order("乙"), skipped = Order("丙", false), c = Order("丁");
  OpenList();
  program.PrintType = "P";
  main.PCCB4.SetChecked(true);
  main.PCCB3_1.SetChecked(true);
  main.PCCB2_1.SetChecked(true);
  main.PCCB7_1.SetChecked(true);
  main.PCCB9.SetChecked(true);
  main.ZTOCB.SetChecked(true);
  main.PNCB12.SetChecked(true);
  // The typed number "0100" is stepped per order while its zero padding is kept: 0100, 0101, 0102
  // in page order.
  ExpectNumberWindow("0100");
  EXPECT_TRUE(road->LoadMyReportALLDB("中通快递单", "SEL=True", "BH"));
  ASSERT_EQ(printer.jobs.size(), 1u);
  ASSERT_EQ(printer.jobs[0].pages.size(), 3u);
  EXPECT_TRUE(Contains(printer.jobs[0].pages[0], "甲"));
  EXPECT_TRUE(Contains(printer.jobs[0].pages[2], "丁"));
  // The marks stored through the list's FHMQ before the job show on the pages.
  EXPECT_TRUE(Contains(printer.jobs[0].pages[1], "浙江 杭州 02"));
  EXPECT_EQ(Mark(a), "True|中通|0100|浙江 杭州 02");
  EXPECT_EQ(Mark(b), "True|中通|0101|浙江 杭州 02");
  EXPECT_EQ(Mark(c), "True|中通|0102|浙江 杭州 02");
  EXPECT_EQ(Mark(skipped), "False|||");
  // One batch call on the list and one reopen, whatever the number of orders.
  EXPECT_EQ(list.batch, 1);
  EXPECT_EQ(list.reopened, 1);
  // The progress position advances once per printed order.
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(road->RMComp.Reports().empty());
  EXPECT_FALSE(dm->TempPrintQ.Active());
  EXPECT_FALSE(dm->ReportQ.Active());

  // A filter that matches no row only prompts and still returns true.
  prompts.ExpectMessage("请选择需要打印的订单");
  EXPECT_TRUE(road->LoadMyReportALLDB("中通快递单", "SEL=True AND BH<0", "BH"));
  // A template name containing quotes matches no template: the call returns false and TempPrintQ
  // stays closed.
  EXPECT_FALSE(road->LoadMyReportALLDB("无此' OR repname<>'", "SEL=True", "BH"));
  EXPECT_FALSE(dm->TempPrintQ.Active());
  EXPECT_FALSE(road->LoadMyReportALLDB("", "SEL=True", "BH"));
}

// Sender fields holding only spaces count as empty. Each job warns once (a batch of three orders
// warns only once) and still prints, whether it comes from the batch, from one row or from the
// main window.
TEST_F(PrintRoadTest, AnEmptySenderIsSaidOncePerJobAndTheJobStillPrints) {
  const int32_t a = Order("甲");
  Order("乙");
  Order("丙");
  OpenList();
  program.PrintType = "P";
  main.PCCB4.SetChecked(true);
  // The main-window boxes and their "_1" batch counterparts are both set, so every road prints
  // directly.
  for (TCheckBoxState* box : {&main.PCCB2, &main.PCCB3, &main.PCCB2_1, &main.PCCB3_1}) box->SetChecked(true);
  for (TEditState* e : {&main.CNameEdit, &main.CDWEdit, &main.CAddressEdit, &main.CPhoneEdit, &main.CMobileEdit})
    e->SetText(" ");
  prompts.ExpectMessage(kEmptySenderWarning);
  EXPECT_TRUE(road->LoadMyReportALLDB("中通快递单", "SEL=True", "BH"));
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0].pages.size(), 3u);

  prompts.ExpectMessage(kEmptySenderWarning);
  auto row = Table("fhm", "BH=" + std::to_string(a));
  EXPECT_TRUE(road->LoadMyReportDB("中通快递单", *row));
  row.reset();
  program.CurBH = a;
  prompts.ExpectMessage(kEmptySenderWarning);
  EXPECT_TRUE(road->LoadMyReport("中通快递单", "S"));
  // The batch, the row and the main-window job made one job each.
  EXPECT_EQ(printer.jobs.size(), 3u);

  // Any part of the sender block is enough.
  main.CPhoneEdit.SetText("0571-1234567");
  // No warning is scripted here, so this job prints without one.
  EXPECT_TRUE(road->LoadMyReportALLDB("中通快递单", "SEL=True", "BH"));
  EXPECT_EQ(printer.jobs.size(), 4u);
}

// A print target that throws while being created makes the exception leave LoadMyReportALLDB. Even
// so, the batch's reports are freed and both queries are closed.
TEST_F(PrintRoadTest, AFailingPrinterStillFreesTheBatchAndClosesTheTables) {
  Order("甲");
  Order("乙");
  main.PCCB3_1.SetChecked(true);
  main.PCCB2_1.SetChecked(true);
  struct Failing : TPrintTargetPort {
    std::unique_ptr<TPrintTarget> CreateTarget() override { throw std::runtime_error("打印机脱机"); }
  } failing;
  ScopedPort<TPrintTargetPort> scoped(failing);
  EXPECT_THROW(road->LoadMyReportALLDB("中通快递单", "SEL=True", "BH"), std::runtime_error);
  EXPECT_TRUE(road->RMComp.Reports().empty());
  EXPECT_FALSE(dm->TempPrintQ.Active());
  EXPECT_FALSE(dm->ReportQ.Active());
}

}  // namespace
}  // namespace quillo::printtest
