// The import window offscreen: every control has its widget, the tab rows
// switch the pages, rule rows edit through the lists; and the order list's
// "导入数据" imports a pair of marketplace reports the list then shows.
#include "app/ui/DataIn.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest/QTest>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/Sear.h"
#include "core/DataModuleFixture.h"
#include "core/orderlist/SearFormState.h"
#include "integration/import/DataInForm.h"
#include "platform/ports/DialogPort.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/text/TextCodec.h"
#include "support/WorkbookWriter.h"

namespace quillo {
namespace {

// Fixture for the import window, built on the data-module test. It adds Qt dialogs and scripted
// file dialogs as ports, and fixes the clock.
class DataInWindowTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Registers the program windows, so a form state opened by a button shows its Qt widget.
    RegisterProgramWindows(dialogs);
  }
  void TearDown() override {
    // Every scripted file-dialog answer must have been used by the end of the test. This is
    // checked before the base fixture tears down.
    EXPECT_TRUE(files.AllAnswered());
    DataModuleTest::TearDown();
  }
  // Writes the text converted from UTF-8 to GBK and returns the file's path.
  std::string WriteGbk(const std::string& name, const std::string& text) {
    testing::WriteFile(Path(name), Utf8ToGbk(text));
    return Path(name);
  }

  QtDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
  ScriptedFileDialogs files;
  ScopedPort<FileDialogPort> filePort{files};
  // The current time is fixed at the given date plus half a day.
  ScopedClock clock{EncodeDate(2026, 12, 13) + 0.5};
};

TEST_F(DataInWindowTest, EveryControlHasItsWidgetAndTheTabsSwitchPages) {
  TDataInFormState form(*dm, main);
  TDataInForm window(form);
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  TFormBinder binder(form, window);
  form.FormShow();
  auto* pages = window.findChild<QStackedWidget*>("PageControl1");
  // The tabs are a separate QTabBar; choosing one must move both the state's PageIndex and the
  // stacked page.
  auto* tabs = window.findChild<QTabBar*>("PageControl1Tabs");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(1).toStdString(), "任意Excel文件导入");
  tabs->setCurrentIndex(2);
  EXPECT_EQ(form.PageControl1.PageIndex(), 2);
  EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "TabSheet3");
  // The shop user's edit follows its check box.
  auto* user = window.findChild<QLineEdit*>("WebUserEdit");
  // WebUserEdit stays disabled until CB1 on the first page is ticked.
  EXPECT_FALSE(user->isEnabled());
  tabs->setCurrentIndex(0);
  window.findChild<QCheckBox*>("CB1")->click();
  EXPECT_TRUE(user->isEnabled());
  EXPECT_TRUE(window.findChild<QLineEdit*>("FileNameEdit")->isReadOnly());
}

TEST_F(DataInWindowTest, RuleRowsEditThroughTheLists) {
  // The workbook holds only a header row of three column names. These become the three rows of
  // XLSFieldBox.
  const std::string book = testing::WriteWorkbook(
      folder_, "rule.xlsx", R"({"kind": "xlsx", "sheets": [{"name": "订单", "rows": [["姓名", "地址", "商品"]]}]})");
  TDataInFormState form(*dm, main);
  TDataInForm window(form);
  TFormBinder binder(form, window);
  form.FormShow();
  window.show();
  window.findChild<QTabBar*>("PageControl1Tabs")->setCurrentIndex(1);
  // Answers the open-file dialog that B1SelFileBtn brings up.
  files.Expect(TFileDialogKind::Open, book);
  window.findChild<QPushButton*>("B1SelFileBtn")->click();
  window.findChild<QTabBar*>("PageControl2Tabs")->setCurrentIndex(1);
  // GZAddBtn asks for a rule name; the scripted prompts answer it.
  prompts.ExpectInput("规则一");
  window.findChild<QPushButton*>("GZAddBtn")->click();
  auto* columns = window.findChild<QTableWidget*>("XLSFieldBox");
  auto* targets = window.findChild<QTableWidget*>("SysFieldBox");
  auto* rule = window.findChild<QTableWidget*>("GZList");
  ASSERT_EQ(columns->rowCount(), 3);
  // Clicks the centre of column 0 of a row, as a person picks an entry.
  auto pick = [](QTableWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
  };
  // Each pair joins a workbook column row to a target-field row. Target row 4 is expected to show
  // as 详细地址 in the rule list.
  for (auto [column, target] : {std::pair{0, 1}, {1, 4}, {2, 26}}) {
    pick(columns, column);
    pick(targets, target);
    window.findChild<QPushButton*>("AddGZBtn")->click();
  }
  ASSERT_EQ(rule->rowCount(), 3);
  EXPECT_EQ(rule->item(1, 2)->text().toStdString(), "详细地址");
  // A press on a rule row selects its pair; 更新 changes it; 删除 takes it away.
  pick(rule, 0);
  EXPECT_EQ(form.SysFieldBox.ItemIndex(), 1);
  pick(targets, 2);
  // UPGZBtn swaps the target of the selected rule for the newly picked row 2.
  window.findChild<QPushButton*>("UPGZBtn")->click();
  EXPECT_EQ(rule->item(0, 2)->text().toStdString(), "单位名称(买家ID)");
  pick(rule, 2);
  window.findChild<QPushButton*>("DelGZBtn")->click();
  EXPECT_EQ(rule->rowCount(), 2);
  // The screenshot folder is created first, because grab().save fails when the folder is missing.
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  window.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/datain-rules.png"));
}

TEST_F(DataInWindowTest, TheOrderListsImportButtonBringsInTheReports) {
  // The report writes ids as ="3001" and phone numbers with a leading quote. The test expects the
  // plain ids 3001 and 3002 in the list.
  const std::string orders = WriteGbk(
      "订单报表.csv",
      "订单编号,买家会员名,买家应付货款,买家应付邮费,订单状态,收货人姓名,收货地址 ,运送方式,联系电话 ,联系手机,"
      "订单创建时间,订单付款时间 ,宝贝总数量,买家留言,物流公司,物流单号 ,订单备注,修改后的收货地址\r\n"
      "=\"3001\",nick1,30,6,等待卖家发货,陈一,\"浙江省 杭州市 西湖区 湖滨路1号(310000)\",快递,,'13800000001,"
      "2026-12-12 09:00:00,,1,,,,,\r\n"
      "=\"3002\",nick2,40,0,等待卖家发货,林二,\"广东省 深圳市 南山区 科技路2号\",快递,,'13800000002,"
      "2026-12-12 10:00:00,,2,,,,,\r\n");
  const std::string items = WriteGbk("宝贝报表.csv",
                                     "订单编号,标题,价格,购买数量,外部系统编号,商品属性,套餐信息,备注,订单状态,商家编码\r\n"
                                     "=\"3001\",毛线 帽,24,1,,,,,等待卖家发货,M-1\r\n"
                                     "=\"3002\",手套,20,2,,,,,等待卖家发货,G-1\r\n");
  // The list as the program shows it: its window wires the import window.
  TSearFormState list(*dm);
  TSearForm listWindow(list);
  list.FormShow();
  // The two answers are used in order: the order report for A1SelFileBtn, then the item report for
  // A2SelFileBtn.
  files.Expect(TFileDialogKind::Open, orders).Expect(TFileDialogKind::Open, items);
  prompts.ExpectMessage("导入成功");
  bool shotTaken = false;
  // Runs inside the import window's modal loop. Closing it lets list.Click return.
  apptest::WhenShown<QDialog>([&](QDialog* window) {
    window->findChild<QPushButton*>("A1SelFileBtn")->click();
    window->findChild<QPushButton*>("A2SelFileBtn")->click();
    window->findChild<QPushButton*>("StartBtn")->click();
    std::filesystem::create_directories(QUILLO_SCREENSHOTS);
    shotTaken = window->grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/datain-reports.png"));
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  // Returns only after the import window has closed.
  list.Click("InDataBtn");
  EXPECT_TRUE(shotTaken);
  std::vector<std::string> listed;
  for (list.FHMQ.First(); !list.FHMQ.Eof(); list.FHMQ.Next())
    listed.push_back(list.FHMQ.FieldByName("SName").AsString() + "|" + list.FHMQ.FieldByName("SOrderID").AsString());
  // The order of the list is not under test; sorting makes the comparison independent of it.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"林二|3002", "陈一|3001"}));
}

}  // namespace
}  // namespace quillo
