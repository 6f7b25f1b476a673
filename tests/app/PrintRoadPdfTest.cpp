// End to end: a delivered waybill template printed through the printing
// road onto the real print path (a PDF file) shows the receiver, and the
// order is marked with the number typed into the number window.
#include <gtest/gtest.h>


#include <QLineEdit>
#include <QtTest/QTest>

#include "app/AppTestSupport.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/DataModuleFixture.h"
#include "core/OrderListStub.h"
#include "core/text/WaybillNumbers.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

// Fixture that prints through the report road. SetUp installs the Qt report services and the
// program windows, and the members install a scripted printer list, an in-memory registry and the
// Qt dialogs for the test's life. "仓库" is both the only printer and the default one.
class PrintRoadPdfTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    InstallQtReportServices();
    RegisterProgramWindows(dialogs);
    main.CNameEdit.SetText("李寄件");  // a sender, so no job warns of an empty one
  }

  ScriptedPrinters printers{{"仓库"}, "仓库"};
  ScopedPrinterPort scopedPrinters{printers};
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry{registry};
  QtDialogs dialogs;
  ScopedPort<DialogPort> scopedDialogs{dialogs};
};

TEST_F(PrintRoadPdfTest, WaybillPrintedToPdfShowsTheReceiverAndMarksTheOrder) {
  const std::string pdf = Path("waybill.pdf");
  // Print output goes to this PDF file for as long as the scoped port lives.
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);

  // The empty SKDDH means the order starts without a waybill number.
  const int32_t bh = Add("fhm", {{"SName", "张三丰"}, {"SKDDH", ""}});
  // CurBH selects the order that this single print marks.
  program.CurBH = bh;
  program.PrintType = "D";
  program.RepVarType = "A";
  main.NameEdit.SetText("张三丰");
  main.AddressEdit.SetText("浙江省 杭州市 西湖区 文三路90号");
  main.MobileEdit.SetText("13800138000");
  main.CNameEdit.SetText("李寄件");
  main.PCCB2.SetChecked(true);
  main.PCCB3.SetChecked(true);
  main.PCCB4.SetChecked(true);
  main.PCCB7.SetChecked(true);
  TReportPrintRoad road(*dm);
  // The number window is answered by typing the number and pressing Enter. LoadMyReport does not
  // return until this has run.
  apptest::WhenShown<QDialog>([](QDialog* window) {
    auto* edit = window->findChild<QLineEdit*>("SKDDHEdit");
    QTest::keyClicks(edit, "358000001");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ASSERT_TRUE(road.LoadMyReport("中通快递单", "S"));

  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("张三丰"), std::string::npos) << text;
  EXPECT_NE(text.find("文三路90号"), std::string::npos) << text;
  EXPECT_NE(text.find("李寄件"), std::string::npos) << text;
  // Rows joins the chosen fields with '|'. The courier comes from the template and the number from
  // the typed text.
  EXPECT_EQ(Rows("fhm", "BH=" + std::to_string(bh), {"YDY", "SKDD", "SKDDH"}).at(0), "True|中通|358000001");
  testing::KeepFirstPage(pdf, "waybill");
}

// Runs pdfinfo on the file and reads the integer after "Pages:", which is six characters long.
// std::stoi skips the spaces in between, so "Pages:          5" gives 5. The result is -1 when the
// output has no such line. The path is quoted for the shell.
int PdfPages(const std::string& pdf) {
  const std::string info = testing::RunCommand("pdfinfo '" + pdf + "'").out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

TEST_F(PrintRoadPdfTest, AnAddressCutAtItsBoxEndsWithTheMark) {
  const std::string pdf = Path("long-address.pdf");
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  program.CurBH = Add("fhm", {{"SName", "张三丰"}});
  program.PrintType = "D";
  program.RepVarType = "A";
  main.NameEdit.SetText("张三丰");
  std::string address = "浙江省杭州市西湖区";
  // The loop adds 391 characters to the 9 already in the address, which makes the 400.
  for (int i = 0; i < 391; ++i) address += "长";  // 400 characters: more than the box holds at its smallest size
  main.AddressEdit.SetText(address);
  main.PCCB2.SetChecked(true);
  main.PCCB3.SetChecked(true);
  TReportPrintRoad road(*dm);
  ASSERT_TRUE(road.LoadMyReport("中通快递单", "S"));
  const std::string text = PdfText(pdf);
  // The start of the address must print, and the cut text must end with the "…" mark.
  EXPECT_NE(text.find("西湖区长长"), std::string::npos) << text;
  EXPECT_NE(text.find("长…"), std::string::npos) << text;
  testing::KeepFirstPage(pdf, "long-address", 100);
}

TEST_F(PrintRoadPdfTest, ABatchPrintsOnlyTheOrdersItsNumberRangeReaches) {
  const std::string pdf = Path("ems.pdf");
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);

  // Six ticked orders, and an EMS range with five numbers left: serials
  // 99999995 to 99999999.
  const char* names[] = {"赵一", "钱二", "孙三", "李四", "周五", "吴六"};
  // bhs keeps the order of names, so bhs[4] is 周五 and bhs[5] is 吴六.
  std::vector<int32_t> bhs;
  for (const char* name : names)
    bhs.push_back(Add("fhm", {{"SName", name}, {"SEL", true}, {"SKDDH", ""}, {"SOrderID", std::string("T") + name}}));
  // The stub hands the print road the ticked orders' rows, sorted by BH, through the shared window
  // references.
  datamtest::OrderListStub list;
  list.rows = Table("fhm", {}, "BH");
  windows.OrderList = &list;
  program.PrintType = "P";
  program.RepVarType = "A";
  main.PCCB2_1.SetChecked(true);
  main.PCCB3_1.SetChecked(true);
  main.PCCB4.SetChecked(true);
  main.PCCB7_1.SetChecked(true);
  // A single message is scripted here; its text is checked from the prompt history afterwards.
  prompts.ExpectMessage();
  apptest::WhenShown<QDialog>([](QDialog* window) {
    // "EA" and "CN" are written before and after each number. The textEdited signal makes the
    // binder pick them up.
    for (const auto& [name, text] : {std::pair{"HeadEdit", "EA"}, std::pair{"FootEdit", "CN"}}) {
      auto* line = window->findChild<QLineEdit*>(name);
      line->setText(text);
      emit line->textEdited(text);  // as a user's typing reaches the binder
    }
    auto* edit = window->findChild<QLineEdit*>("SKDDHEdit");
    // The first serial, with its check digit appended. With five serials left, 赵一 to 周五 get
    // 99999995 to 99999999, and 吴六 gets none.
    QTest::keyClicks(edit, QString::fromStdString(std::string("99999995") + S10CheckDigit("99999995")));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  TReportPrintRoad road(*dm);
  // The range's last number is given: the marking says so after printing.
  EXPECT_THROW(road.LoadMyReportALLDB("EMS快递单", "SEL=True", "BH"), ENumberRangeUsedUp);

  // The last prompt is taken, or an empty text when no prompt was recorded.
  const std::string message = prompts.History().empty() ? "" : prompts.History().back().text;
  // Five pages, one for each order that got a number.
  EXPECT_EQ(PdfPages(pdf), 5);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("周五"), std::string::npos) << text;
  EXPECT_EQ(text.find("吴六"), std::string::npos) << text;
  EXPECT_NE(message.find("1个订单没有运单号"), std::string::npos) << message;
  EXPECT_NE(message.find("吴六（订单号 T吴六）"), std::string::npos) << message;
  EXPECT_EQ(message.find("周五"), std::string::npos) << message;
  // The last number: prefix, serial 99999999, its check digit, then suffix, which 周五 receives.
  const std::string last = std::string("EA99999999") + S10CheckDigit("99999999") + "CN";
  EXPECT_EQ(Rows("fhm", "BH=" + std::to_string(bhs[4]), {"YDY", "SKDDH"}).at(0), "True|" + last);
  // The unnumbered order stays unmarked, with an empty number.
  EXPECT_EQ(Rows("fhm", "BH=" + std::to_string(bhs[5]), {"YDY", "SKDDH"}).at(0), "False|");
  testing::KeepFirstPage(pdf, "ems-batch");
}

}  // namespace
}  // namespace quillo
