// The item statistics, courier-rule and short-name windows offscreen through
// the real dialog port: every control has its widget of the right kind, the
// statistics sort by a title click, the rules apply from the window's button
// and the keyword edit searches on Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DBNavPlusWidget.h"
#include "app/grid/DataSetTableModel.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/HBTJ.h"
#include "app/ui/KDGSSet.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/base_spjc.h"
#include "core/SearFixture.h"
#include "core/orderlist/HBTJ.h"
#include "core/orderlist/KDGSSet.h"
#include "core/windows/base_spjc.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// Fixture for the three tool windows. The constructor registers every program window's factory
// with the Qt dialogs, so ShowModal of a window's state builds its real widgets. dialogPort
// installs those dialogs for the test's life. It must stay declared after dialogs, because members
// are built in declaration order and the scoped port is built from dialogs.
class OrderListToolWindows : public datamtest::SearTest {
 protected:
  OrderListToolWindows() { RegisterProgramWindows(dialogs); }
  QtDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};

  // Reads the display text of one cell of the window's grid named "DBGridEh1", which the window
  // must have. A row or column outside the model gives an invalid index, and its data converts to
  // an empty string.
  static QString Cell(QDialog* window, int row, int column) {
    auto* grid = window->findChild<TDBGridEh*>("DBGridEh1");
    return grid->model()->index(row, column).data().toString();
  }
};

// Builds each window's state and widgets directly, without showing them. CheckWidgets returns the
// problems it found, so an empty list means no control is without a widget of its kind. The inner
// blocks destroy each window before the next one is built.
TEST_F(OrderListToolWindows, EveryControlHasItsWidget) {
  TSearFormState& list = OpenAndShow();
  {
    // The statistics and courier-rule states need both the data module and the order list, while
    // the short-name state at the bottom needs only the data module.
    THBTJFormState form(*dm, list);
    THBTJForm window(form, *dm);
    EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  }
  {
    TKDGSSetFormState form(*dm, list);
    TKDGSSetForm window(form);
    EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  }
  Tbase_spjcFormState form(*dm);
  Tbase_spjcForm window(form);
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
}

// Two orders with one line each, so the statistics hold two rows. Before the sort, "乙商品" from the
// first order leads; after the click on title 0, "甲商品" from the second order is expected first.
TEST_F(OrderListToolWindows, TheStatisticsSortByAClickOnATitle) {
  const int32_t first = AddOrder({{"SName", "甲"}});
  Add("fhd", {{"BH", first}, {"XH", 1}, {"HWName", "乙商品"}, {"SL", 2.0}, {"JE", 4.0}});
  const int32_t second = AddOrder({{"SName", "乙"}});
  Add("fhd", {{"BH", second}, {"XH", 1}, {"HWName", "甲商品"}, {"SL", 1.0}, {"JE", 3.0}});
  TSearFormState& list = OpenAndShow();
  QString before, after, title;
  WhenShown<QDialog>([&](QDialog* window) {
    title = window->windowTitle();
    // The grid is read only after this button has run the statistics.
    window->findChild<QPushButton*>("HBSPTJBtn")->click();
    before = Cell(window, 0, 0);
    auto* grid = window->findChild<TDBGridEh*>("DBGridEh1");
    // Emitting the header's signal stands for a mouse click on the first column's title.
    emit grid->horizontalHeader()->sectionClicked(0);
    after = Cell(window, 0, 0);
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  // Opens the window modally. The WhenShown callback runs while the window is up, so every
  // captured value is set by the time this returns.
  list.HBTJBtnClick();
  EXPECT_EQ(title.toStdString(), "合并统计订单");
  EXPECT_EQ(before.toStdString(), "乙商品");
  EXPECT_EQ(after.toStdString(), "甲商品");
  // Closing the window also clears the shared reference to it.
  EXPECT_EQ(windows.HBTJForm, nullptr);
}

// One rule maps the province that starts the order's address to a courier, so matching is expected
// to set that order's courier.
TEST_F(OrderListToolWindows, TheRulesApplyFromTheWindowAndTheListShowsThem) {
  AddOrder({{"SName", "甲"}, {"SAddress", "广东省 深圳市 南山区"}});
  {
    TKelpTable rules;
    // The table has to be writable before it is opened, or Append and Post could not add the rule.
    rules.SetReadOnly(false);
    ASSERT_TRUE(dm->OpenTable(rules, Path("KDDGZ.tdb"), "GZTable", "", "", false));
    rules.Append();
    rules.FieldByName("SHEN").SetAsString("广东省");
    rules.FieldByName("KDGS").SetAsString("顺丰");
    rules.Post();
  }
  TSearFormState& list = OpenAndShow();
  QString title;
  int progress = -1;
  WhenShown<QDialog>([&](QDialog* window) {
    title = window->windowTitle();
    // The success prompt is scripted before the click, because the matching reports through the
    // prompt port while the button runs.
    prompts.ExpectMessage("匹配成功");
    window->findChild<QPushButton*>("PPBtn")->click();
    // The progress bar is read through the shared window reference while the window is still open.
    progress = windows.KDGSSetForm->PBAR1.Position();
    window->close();
  });
  list.KDDGetBtnClick();
  EXPECT_EQ(title.toStdString(), "根据地址批量设置快递公司");
  EXPECT_EQ(progress, 3);  // the EMS step, the rule's step and the one write
  // The list's own query shows the new courier without being reopened.
  EXPECT_EQ(list.FHMQ.FieldByName("SKDD").AsString(), "顺丰");
}

TEST_F(OrderListToolWindows, EnterInTheKeywordEditSearches) {
  // Only the second name contains "Scarf", in a different letter case from the typed "scarf", so
  // one row is expected to remain.
  Add("sptable", {{"SPName", "夏季 T恤"}});
  Add("sptable", {{"SPName", "Scarf 围巾"}});
  int shownBefore = 0, shownAfter = 0;
  WhenShown<QDialog>([&](QDialog* window) {
    auto* grid = window->findChild<TDBGridEh*>("DBGridEh1");
    shownBefore = grid->model()->rowCount();
    auto* edit = window->findChild<QLineEdit*>("KeyEdit");
    edit->setFocus();
    QTest::keyClicks(edit, "scarf");
    // Return alone runs the search; no button is pressed.
    QTest::keyClick(edit, Qt::Key_Return);
    shownAfter = grid->model()->rowCount();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  ShowBaseSpjcForm(*dm);
  EXPECT_EQ(shownBefore, 2);
  EXPECT_EQ(shownAfter, 1);
  EXPECT_EQ(windows.base_spjcForm, nullptr);
}

TEST_F(OrderListToolWindows, AfterAddTheNewShortNameRowIsTypedIntoAtOnce) {
  Add("sptable", {{"SPName", "夏季 T恤"}});
  bool focused = false;
  // The starting values differ from each other, so the row check cannot pass on leftover defaults.
  int column = -1, row = -2, current = -1;
  WhenShown<QDialog>([&](QDialog* window) {
    auto* grid = window->findChild<TDBGridEh*>("DBGridEh1");
    window->findChild<TDBNavPlusWidget*>("DBNavPlus1")->Button(nbInsert)->click();
    // Lets the queued focus change and the current-cell move run before they are read.
    QCoreApplication::processEvents();
    // Focus may sit on an in-place editor inside the grid rather than on the grid itself, hence
    // the ancestor check.
    focused = grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget());
    column = grid->currentIndex().column();
    row = grid->currentIndex().row();
    current = grid->DataModel()->CurrentRow();
    // Drops the inserted row, which is still unposted, before the window closes.
    dm->SPJCQ.Cancel();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  ShowBaseSpjcForm(*dm);
  EXPECT_TRUE(focused);
  EXPECT_EQ(column, 0);  // 商品标题(宝贝标题)
  // The grid's current cell must be on the same row as the data model's current record.
  EXPECT_EQ(row, current);
}

}  // namespace
}  // namespace quillo
