// The order list window offscreen: every name the code uses has its widget
// or action, a tab click queries, a double click picks (not in edit mode),
// Shift+drag ticks the rows passed; and a look at it as a person sees it.
#include "app/ui/Sear.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

#include "app/FormBinder.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "app/ui/SelOption.h"
#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SelOption.h"
#include "core/orderlist/SelPC.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

// The delivered databases go into a temporary folder. ExePath ends in a slash, so file names can
// be appended directly. The clock is fixed at 0.4 of a day past midnight on 2026-12-12, i.e.
// 09:36, so anything that uses today sees that date.
class SearFormWindowTest : public ::testing::Test {
 protected:
  SearFormWindowTest() {
    WriteDeliveredDatabases(folder_.str());
    program_.ExePath = folder_.str() + "/";
    dm_ = std::make_unique<TDataModule1>(program_, main_, windows_);
    SetClock([] { return EncodeDate(2026, 12, 12) + 0.4; });
  }
  // Clears the fixed clock so later tests see real time.
  ~SearFormWindowTest() override { SetClock({}); }

  // Appends one order straight to fhm, with a fixed send date, fee and amount. The shop name is
  // the buyer's name plus "的店". The BH returned is the one the table assigned on Post.
  int32_t AddOrder(const std::string& name, const std::string& address, const std::string& state, bool printed) {
    TKelpTable t;
    t.SetDatabaseName(dm_->DatabasePath());
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName("fhm");
    t.Open();
    t.Append();
    t.FieldByName("SName").SetAsString(name);
    t.FieldByName("SDW").SetAsString(name + "的店");
    t.FieldByName("SAddress").SetAsString(address);
    t.FieldByName("SZT").SetAsString(state);
    t.FieldByName("YDY").SetAsBoolean(printed);
    t.FieldByName("SJJDate").SetAsDateTime(EncodeDate(2026, 12, 12));
    t.FieldByName("SYF").SetAsFloat(8);
    t.FieldByName("SJE").SetAsFloat(99.5);
    t.Post();
    return t.FieldByName("BH").AsInteger();
  }

  // Changes the first stored order.
  void EditFirstOrder(const std::function<void(TKelpTable&)>& change) {
    TKelpTable t;
    t.SetDatabaseName(dm_->DatabasePath());
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName("fhm");
    t.Open();
    t.First();
    t.Edit();
    change(t);
    t.Post();
  }

  // Walks FHMQ from first to last, joining the buyer names with ";". It leaves the cursor at Eof.
  std::string Listed(TSearFormState& s) {
    std::string text;
    for (s.FHMQ.First(); !s.FHMQ.Eof(); s.FHMQ.Next()) text += s.FHMQ.FieldByName("SName").AsString() + ";";
    return text;
  }

  // Builds the mouse event by hand and sends it synchronously. This way moves can carry the held
  // left button and Shift, just as a press or release does.
  static void Mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers) {
    // In Qt a move event names no button of its own; press and release name the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
  }

  // Members are destroyed in reverse. dm_, declared last, goes first, before the folder holding
  // its database is removed.
  testing::TempFolder folder_;
  ScriptedPrompts prompts_;
  ScopedPromptPort promptPort_{prompts_};
  TProgramState program_;
  TMainFormState main_;
  TWindowRefs windows_;
  std::unique_ptr<TDataModule1> dm_;
};

TEST_F(SearFormWindowTest, EveryNameHasItsWidgetOrAction) {
  TSearFormState state(*dm_);
  TSearForm window(state);
  EXPECT_EQ(TFormBinder::CheckWidgets(state, window), std::vector<std::string>{});
  // Each menu item name must match exactly one action; a duplicate or a missing one fails here.
  for (const std::string& name : state.MenuItemNames())
    EXPECT_EQ(window.findChildren<QAction*>(Q(name)).size(), 1) << name;
  for (const char* menu : {"SDPopup", "PopupMenu1", "PopupMenu2"}) EXPECT_NE(window.Menu(menu), nullptr) << menu;
  // Seven tabs with pick checking off; the next test turns it on and gets eight.
  EXPECT_EQ(window.TabBar()->count(), 7);
  EXPECT_EQ(window.TabBar()->objectName(), "ZTTab");

  TSelOptionFormState option;
  TSelOptionForm optionWindow;
  EXPECT_EQ(TFormBinder::CheckWidgets(option, optionWindow), std::vector<std::string>{});
  // Records batch 2 for 20261212, the fixed clock's day. The shown list therefore has two entries,
  // the second being the date followed by "0002".
  testing::WriteFile(program_.ExePath + "PrintPC.ini", "[PC]\r\n20261212=2\r\n");
  TSelPCFormState pc(program_.ExePath);
  TSelPCForm pcWindow(pc);
  EXPECT_EQ(TFormBinder::CheckWidgets(pc, pcWindow), std::vector<std::string>{});
  EXPECT_NE(pcWindow.findChild<QWidget*>("MonthCalendar1"), nullptr);
  auto* list = pcWindow.findChild<QListWidget*>("ListBox1");
  ASSERT_NE(list, nullptr);

  // Shown: today's two batches listed; a click on one copies it.
  TFormBinder optionBinder(option, optionWindow);
  TFormBinder pcBinder(pc, pcWindow);
  pc.FormShow();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text().toStdString(), "202612120002");
  // Clicking the centre of the second entry copies its text into PCHEdit.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(pc.PCHEdit.Text(), "202612120002");
  // The screenshot folder is made first so the saves below have somewhere to go.
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  optionWindow.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/seloption.png"));
  pcWindow.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/selpc.png"));
}

TEST_F(SearFormWindowTest, FitsA1280By800ScreenAndTheDatesAndPhonesShowWhole) {
  main_.DataCHKBox.SetChecked(true);
  AddOrder("张三丰", "浙江省杭州市西湖区文三路90号", "买家已付款", false);
  EditFirstOrder([](TKelpTable& t) {
    t.FieldByName("SPhone").SetAsString("0571-88886666");
    t.FieldByName("SMobile").SetAsString("13800138000");
  });
  TSearFormState state(*dm_);
  TSearForm window(state);
  TFormBinder binder(state, window);
  // The window's minimum size hint must fit 1280 by 760 before it is resized to exactly that.
  const QSize least = window.minimumSizeHint();
  EXPECT_LE(least.width(), 1280);
  EXPECT_LE(least.height(), 760);
  state.FormShow();
  window.resize(1280, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TDBGridEh* grid = window.OrderGrid();
  ASSERT_GT(grid->model()->rowCount(), 0);
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
    // Only the date, phone and mobile columns are measured.
    if (title != "寄件日期" && title != "电话" && title != "手机") continue;
    const QString text = grid->model()->index(0, c).data().toString();
    EXPECT_FALSE(text.isEmpty()) << title.toStdString();
    // Each value, plus 8 pixels of margin, must fit its column; otherwise the cell would be cut.
    EXPECT_LE(metrics.horizontalAdvance(text) + 8, grid->columnWidth(c)) << title.toStdString() << ": " << text.toStdString();
  }
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  window.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/sear-1280.png"));
}

TEST_F(SearFormWindowTest, AtTheDefaultSizeEveryTabShowsAndNumbersAndOrderTimesShowWhole) {
  main_.DataCHKBox.SetChecked(true);
  main_.ScanSPCodeCB.SetChecked(true);  // the eighth tab, 已配货订单
  AddOrder("张三丰", "浙江省杭州市西湖区文三路90号", "买家已付款", false);
  EditFirstOrder([](TKelpTable& t) {
    t.FieldByName("SOrderID").SetAsString("2837465019283746501");  // a marketplace's 19 digits
    t.FieldByName("SKDDH").SetAsString("773012345678901");
    // 0.4819 of a day past midnight is 11:33:56, so the order time carries hours, minutes and
    // seconds.
    t.FieldByName("SOrderDate").SetAsDateTime(EncodeDate(2026, 12, 12) + 0.4819);
  });
  TSearFormState state(*dm_);
  TSearForm window(state);
  TFormBinder binder(state, window);
  state.FormShow();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Shown without a resize, the window takes its default 1100 by 680.
  EXPECT_EQ(window.size(), QSize(1100, 680));
  QTabBar* tabs = window.TabBar();
  ASSERT_EQ(tabs->count(), 8);
  // The eighth tab must end inside the bar, and the first must start at its left edge, so all tabs
  // show without scrolling.
  EXPECT_LE(tabs->tabRect(7).right(), tabs->width()) << "已配货订单 hidden";
  EXPECT_EQ(tabs->tabRect(0).left(), 0) << "the tabs scrolled";
  TDBGridEh* grid = window.OrderGrid();
  ASSERT_GT(grid->model()->rowCount(), 0);
  const QFontMetrics metrics(grid->font());
  int checked = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
    if (title != "快递单号" && title != "订单编号" && title != "订单时间") continue;
    ++checked;
    const QString text = grid->model()->index(0, c).data().toString();
    // Every value measured is long: a 15-digit waybill number, a 19-digit order number and a full
    // date-time.
    EXPECT_GE(text.size(), 15) << title.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(text) + 8, grid->columnWidth(c)) << title.toStdString() << ": " << text.toStdString();
  }
  // All three columns must be found; a renamed header would otherwise drop out of the check
  // silently.
  EXPECT_EQ(checked, 3);
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  window.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/sear-default.png"));
}

TEST_F(SearFormWindowTest, ATabClickQueriesADoubleClickPicksAndShiftDragTicks) {
  TCheckBoxState& dataCheck = main_.DataCHKBox;
  dataCheck.SetChecked(true);
  AddOrder("张三", "杭州市文三路1号", "买家已付款", false);
  AddOrder("李四", "上海市南京路2号", "等待买家付款", true);
  AddOrder("王五", "北京市长安街3号", "买家已付款", false);
  AddOrder("张三", "杭州市文三路9号", "买家已付款", false);
  TSearFormState state(*dm_);
  TSearForm window(state);
  TFormBinder binder(state, window);
  state.FormShow();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // All four orders are listed, in the order they were added.
  EXPECT_EQ(Listed(state), "张三;李四;王五;张三;");

  // Look at it as a person would.
  const std::string shot = std::string(QUILLO_SCREENSHOTS) + "/sear.png";
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  window.grab().save(Q(shot));

  // The printed order, 李四, drops out of this tab.
  window.TabBar()->setCurrentIndex(1);  // 未打印订单
  EXPECT_EQ(Listed(state), "张三;王五;张三;");
  // Back on the first tab, all four rows are present for the drag.
  window.TabBar()->setCurrentIndex(0);

  // Shift+drag from the first row to the third ticks the three.
  TDBGridEh* grid = window.OrderGrid();
  QWidget* viewport = grid->viewport();
  // A point 300 pixels in and 5 below the top of a row, which stays inside that row.
  auto rowPoint = [grid](int row) { return QPoint(300, grid->rowViewportPosition(row) + 5); };
  Mouse(viewport, QEvent::MouseButtonPress, rowPoint(0), Qt::LeftButton, Qt::ShiftModifier);
  // The drag first moves 20 pixels within the first row, then crosses into rows 1 and 2 with Shift
  // held throughout.
  Mouse(viewport, QEvent::MouseMove, rowPoint(0) + QPoint(20, 2), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(viewport, QEvent::MouseMove, rowPoint(1), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(viewport, QEvent::MouseMove, rowPoint(2), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(viewport, QEvent::MouseButtonRelease, rowPoint(2), Qt::NoButton, Qt::ShiftModifier);
  int ticked = 0;
  // Counts the ticked rows: the first three of the four.
  for (state.FHMQ.First(); !state.FHMQ.Eof(); state.FHMQ.Next()) ticked += state.FHMQ.FieldByName("SEL").AsBoolean();
  EXPECT_EQ(ticked, 3);

  // In edit mode a double click does not pick; out of it, it does.
  window.findChild<QAction*>("EditItem")->trigger();
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(3));
  // Still mrNone, so in edit mode the double click picked nothing.
  EXPECT_EQ(state.ModalResult(), mrNone);
  window.findChild<QAction*>("EditItem")->trigger();
  // A click first makes the third row current; the double click then picks it. 王五 was the third
  // order added and got BH 3.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(2));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(2));
  EXPECT_EQ(state.ModalResult(), mrOk);
  EXPECT_EQ(state.PickedBH, 3);
}

}  // namespace
}  // namespace quillo
