// End to end: the item statistics of the listed orders printed through the
// printing road's default "HBTJR" report onto the real print path (a PDF)
// show the grouped rows of the open window.
#include <gtest/gtest.h>


#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/SearFixture.h"
#include "core/orderlist/HBTJ.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

class ItemStatisticsPdf : public datamtest::SearTest {};

TEST_F(ItemStatisticsPdf, TheDefaultSheetPrintsTheGroupedRowsOfTheOpenWindow) {
  ScriptedPrinters printers({"仓库"}, "仓库");
  ScopedPrinterPort scopedPrinters(printers);
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry(registry);
  InstallQtReportServices();
  const std::string pdf = Path("statistics.pdf");
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  main.OPCCB1.SetChecked(true);  // print at once
  main.OPCCB2.SetChecked(true);  // without the print dialog
  TReportPrintRoad road(*dm);
  dm->SetPrintRoad(&road);

  for (double quantity : {2.0, 3.0}) {
    const int32_t bh = AddOrder({{"SName", "收件人"}});
    Add("fhd", {{"BH", bh}, {"XH", 1}, {"HWName", "纯棉短袖衬衫"}, {"SPBM", "SKU-7"}, {"SL", quantity}, {"JE", 10 * quantity}});
    Add("fhd", {{"BH", bh}, {"XH", 2}, {"HWName", "羊毛围巾"}, {"SPBM", "SKU-9"}, {"SL", 1.0}, {"JE", 8.0}});
  }
  TSearFormState& list = OpenAndShow();
  {
    THBTJFormState form(*dm, list);
    form.FormShow();
    form.HBSPTJBtnClick();
    form.PrintButtonClick();
    EXPECT_EQ(program.RepVarType, "T");
  }
  EXPECT_EQ(road.RMHBSPQ.DataSet(), nullptr);
  dm->SetPrintRoad(nullptr);

  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("商品合并统计表"), std::string::npos) << text;
  EXPECT_NE(text.find("纯棉短袖衬衫"), std::string::npos) << text;
  EXPECT_NE(text.find("SKU-9"), std::string::npos) << text;
  EXPECT_NE(text.find("50"), std::string::npos) << text;  // 10 × 2 + 10 × 3
  testing::KeepFirstPage(pdf, "item-statistics");
}

}  // namespace
}  // namespace quillo
