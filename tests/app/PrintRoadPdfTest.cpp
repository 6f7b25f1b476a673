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
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

class PrintRoadPdfTest : public datamtest::DataModuleTest {};

TEST_F(PrintRoadPdfTest, WaybillPrintedToPdfShowsTheReceiverAndMarksTheOrder) {
  ScriptedPrinters printers({"仓库"}, "仓库");
  ScopedPrinterPort scopedPrinters(printers);
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry(registry);
  InstallQtReportServices();
  const std::string pdf = Path("waybill.pdf");
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  QtDialogs dialogs;
  RegisterProgramWindows(dialogs);
  ScopedPort<DialogPort> scopedDialogs(dialogs);

  const int32_t bh = Add("fhm", {{"SName", "张三丰"}, {"SKDDH", ""}});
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
  EXPECT_EQ(Rows("fhm", "BH=" + std::to_string(bh), {"YDY", "SKDD", "SKDDH"}).at(0), "True|中通|358000001");
  testing::KeepFirstPage(pdf, "waybill");
}

}  // namespace
}  // namespace quillo
