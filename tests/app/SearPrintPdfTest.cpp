// End to end from the order list: the real list over the delivered database,
// the real printing road and the PDF print path. Ctrl+F1 prints the ticked
// orders' waybills and marks them; the statistics sheet lists the orders.
#include <gtest/gtest.h>


#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/DataModuleFixture.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearOrderListLink.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

// True when part occurs anywhere in text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SearPrintPdfTest : public datamtest::DataModuleTest {
 protected:
  // The clock, the Qt report services, the dialogs and a real print road are set up before any
  // list opens. The road is built over the data module and handed to it. Four orders follow, each
  // with an address ending in its name plus "路" and an order number "T" plus its name, so each can
  // be found in the PDF text.
  void SetUp() override {
    DataModuleTest::SetUp();
    SetClock([] { return EncodeDate(2026, 12, 12) + 0.4; });
    InstallQtReportServices();
    RegisterProgramWindows(dialogs);
    road = std::make_unique<TReportPrintRoad>(*dm);
    dm->SetPrintRoad(road.get());
    // Straight to the printer, no print dialog, for waybills and reports.
    for (TCheckBoxState* box : {&main.PCCB2_1, &main.PCCB3_1, &main.OPCCB1, &main.OPCCB2}) box->SetChecked(true);
    main.PCCB4.SetChecked(true);  // printed waybills are marked
    main.CNameEdit.SetText("李寄件");  // a sender, so no job warns of an empty one
    for (const char* name : {"甲一", "乙二", "丙三", "丁四"}) {
      bhs.push_back(Add("fhm", {{"SName", name}, {"SAddress", std::string("浙江省 杭州市 西湖区 ") + name + "路"},
                                {"SJJDate", Variant::FromDateTime(EncodeDate(2026, 12, 12))},
                                {"SOrderID", std::string("T") + name}}));
    }
  }
  // Undone in reverse: the window reference is cleared before the list goes, and the data module
  // lets go of the road before the road is destroyed.
  void TearDown() override {
    windows.OrderList = nullptr;
    sear.reset();
    dm->SetPrintRoad(nullptr);
    road.reset();
    SetClock({});
    DataModuleTest::TearDown();
  }
  // The link is made after the form is shown, and it becomes the window reference the data module
  // reaches the list through.
  TSearFormState& OpenList() {
    sear = std::make_unique<TSearFormState>(*dm);
    sear->FormShow();
    link = std::make_unique<TSearOrderListLink>(*sear);
    windows.OrderList = link.get();
    return *sear;
  }

  // One printer, 仓库, which is also the default.
  ScriptedPrinters printers{{"仓库"}, "仓库"};
  ScopedPrinterPort scopedPrinters{printers};
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry{registry};
  QtDialogs dialogs;
  ScopedPort<DialogPort> scopedDialogs{dialogs};
  std::unique_ptr<TReportPrintRoad> road;
  std::unique_ptr<TSearFormState> sear;
  std::unique_ptr<TSearOrderListLink> link;
  std::vector<int32_t> bhs;
};

TEST_F(SearPrintPdfTest, CtrlF1PrintsTheTickedWaybillsAndMarksThem) {
  TSearFormState& s = OpenList();
  // Record numbers count from 1, so rows 1, 2 and 4 tick 甲一, 乙二 and 丁四 and leave 丙三 out.
  for (int row : {1, 2, 4}) {
    s.FHMQ.SetRecNo(row);
    s.FHMQ.Edit();
    s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
    s.FHMQ.Post();
  }
  s.RepBox.SetItems({"中通快递单"});
  s.RepBox.SetItemIndex(0);
  // Print output goes to this PDF for as long as the scoped port lives.
  QtPrintTargetPort target(Path("batch.pdf"));
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  s.FormKeyDown(kVKF1, kCtrlKey);

  const std::string text = PdfText(Path("batch.pdf"));
  for (const char* name : {"甲一", "乙二", "丁四"}) EXPECT_TRUE(Has(text, std::string(name) + "路")) << name << text;
  EXPECT_FALSE(Has(text, "丙三")) << text;
  // The first batch of the fixed day is numbered 1.
  EXPECT_EQ(s.PrintBatchNo, 1);
  // Rows reads the fhm rows with YDY set, ordered by BH: just the three printed, each now carrying
  // the carrier 中通.
  EXPECT_EQ(Rows("fhm", "YDY", {"SName", "SKDD"}, "BH"), (std::vector<std::string>{"甲一|中通", "乙二|中通", "丁四|中通"}));
}

TEST_F(SearPrintPdfTest, TheStatisticsSheetListsTheListedOrders) {
  TSearFormState& s = OpenList();
  // The name test is put in front of the list's own filter, so that filter still applies.
  s.FHMQ.SetFilter("SName<>'丙三' AND " + s.FHMQ.Filter());
  QtPrintTargetPort target(Path("sheet.pdf"));
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  // The print button prints the statistics sheet to sheet.pdf through the scoped target.
  s.Click("PrintButton");
  const std::string text = PdfText(Path("sheet.pdf"));
  for (const char* id : {"T甲一", "T乙二", "T丁四"}) EXPECT_TRUE(Has(text, id)) << id << text;
  EXPECT_FALSE(Has(text, "T丙三")) << text;
  EXPECT_EQ(road->RMTJMQ.DataSet(), nullptr);  // let go once printed
}

}  // namespace
}  // namespace quillo
