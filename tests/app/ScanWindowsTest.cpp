// The scanning, pick-checking and batch-modify windows offscreen: every
// control has its widget, a scanner's digits and Enter move on to the next
// order with its number selected, the edits take only their keys, and the
// scan button's popup opens only with pick checking on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/grid/DBGridEh.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/Scan.h"
#include "app/ui/ScanSPCode.h"
#include "app/ui/ScanYDH.h"
#include "app/ui/Sear.h"
#include "app/ui/SetPLDH.h"
#include "core/SearFixture.h"
#include "core/orderlist/Scan.h"
#include "core/orderlist/ScanSPCode.h"
#include "core/orderlist/ScanYDH.h"
#include "core/orderlist/SetPLDH.h"

namespace quillo {
namespace {

using apptest::WhenShown;

class ScanWindows : public datamtest::SearTest {
 protected:
  ScanWindows() { RegisterProgramWindows(qtDialogs_); }
  // Two ticked orders with numbers, the list shown.
  TSearFormState& TwoTicked() {
    a_ = AddOrder({{"SName", "张三"}, {"SKDDH", "A100"}, {"SAddress", "浙江省杭州市西湖区文三路100号"}});
    b_ = AddOrder({{"SName", "李四"}, {"SKDDH", "B200"}});
    TSearFormState& s = OpenAndShow();
    s.CkyBtnClick();
    return s;
  }
  // Look checks that every control of the state has a widget in a fresh View. When
  // QUILLO_RENDER_DIR is set, it also binds, shows, sizes and saves a PNG, then closes the form.
  // The binder lives only inside that branch, so it goes before the window does.
  template <class View, class State>
  void Look(State& form, const char* file) {
    View window(form);
    EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{}) << file;
    if (const char* shots = std::getenv("QUILLO_RENDER_DIR")) {  // to look at the window by hand
      TFormBinder binder(form, window);
      form.FormShow();
      window.adjustSize();
      window.grab().save(QString::fromStdString(std::string(shots) + "/" + file));
      form.FormClose();
    }
  }
  QtDialogs qtDialogs_;
  ScopedPort<DialogPort> qtPort_{qtDialogs_};
  int32_t a_ = 0, b_ = 0;
};

TEST_F(ScanWindows, EveryControlHasItsWidget) {
  main.ScanSPCodeCB.SetChecked(true);
  TSearFormState& s = TwoTicked();
  // The scan windows read ScanQ open on the ticked orders; it is closed again before the next form
  // is built.
  ASSERT_TRUE(s.OpenTicked(s.ScanQ));
  {
    TScanFormState form(s);
    Look<TScanForm>(form, "ScanForm.png");
    TScanForm window(form);
    EXPECT_EQ(window.findChild<QLineEdit*>("SKDDHEdit")->maxLength(), 16);
  }
  s.ScanQ.Close();
  {
    TScanYDHFormState form(s);
    Look<TScanYDHForm>(form, "ScanYDHForm.png");
  }
  ASSERT_TRUE(s.OpenTicked(s.ScanSPMQ));
  // The detail query follows the master by BH. Source and fields are set before it opens on fhd's
  // BH_Index.
  s.ScanSPDQ.SetMasterSource(&s.DSScanSPM);
  s.ScanSPDQ.SetMasterFields("BH");
  dm->OpenTable(s.ScanSPDQ, dm->DatabasePath(), "fhd", "", "BH_Index", false);
  {
    TScanSPCodeFormState form(s);
    Look<TScanSPCodeForm>(form, "ScanSPCodeForm.png");
  }
  // Torn down in reverse: the detail is closed and unlinked before its master closes.
  s.ScanSPDQ.Close();
  s.ScanSPDQ.SetMasterSource(nullptr);
  s.ScanSPMQ.Close();
  {
    TSetPLDHFormState form(s);
    Look<TSetPLDHForm>(form, "SetPLDHForm.png");
    TSetPLDHForm window(form);
    TFormBinder binder(form, window);
    // Changing the page on the state moves the bound tab widget, so state leads and the window
    // follows.
    form.PageControl1.SetPageIndex(TSetPLDHFormState::pgWeight);
    EXPECT_EQ(window.findChild<QTabWidget*>("PageControl1")->currentIndex(), int(TSetPLDHFormState::pgWeight));
    auto* weight = window.findChild<QLineEdit*>("ZLEdit");
    // Of "1a.5x" the weight edit keeps only digits and the point, "1.5"; the state sees the same
    // text through the binder.
    QTest::keyClicks(weight, "1a.5x");
    EXPECT_EQ(weight->text(), "1.5");
    EXPECT_EQ(form.ZLEdit.Text(), "1.5");
  }
}

// The last column must have width and end inside the viewport, so no horizontal scrolling is
// needed to see it.
TEST_F(ScanWindows, ThePickListsShowEveryColumnAtTheDefaultSize) {
  main.ScanSPCodeCB.SetChecked(true);
  TSearFormState& s = TwoTicked();
  ASSERT_TRUE(s.OpenTicked(s.ScanSPMQ));
  s.ScanSPDQ.SetMasterSource(&s.DSScanSPM);
  s.ScanSPDQ.SetMasterFields("BH");
  dm->OpenTable(s.ScanSPDQ, dm->DatabasePath(), "fhd", "", "BH_Index", false);
  {
    TScanSPCodeFormState form(s);
    TScanSPCodeForm window(form);
    TFormBinder binder(form, window);
    form.FormShow();
    window.show();
    // Processing events lets the shown window lay out before column widths and positions are read.
    QCoreApplication::processEvents();
    for (const char* name : {"NGrid", "YGrid"}) {
      auto* grid = window.findChild<TDBGridEh*>(name);
      const int last = grid->model()->columnCount() - 1;  // 数量
      EXPECT_GT(grid->columnWidth(last), 0) << name;
      EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width()) << name;
    }
    form.FormClose();
  }
  s.ScanSPDQ.Close();
  s.ScanSPDQ.SetMasterSource(nullptr);
  s.ScanSPMQ.Close();
}

TEST_F(ScanWindows, ScannedDigitsAndEnterMoveOnWithTheNextNumberSelected) {
  TSearFormState& s = TwoTicked();
  QString firstShown, selected;
  // The callback types into the number edit: the first order's number starts selected, and typing
  // replaces it. Enter moves on to the second order with its number selected. reject then closes
  // the dialog.
  WhenShown<QDialog>([&](QDialog* window) {
    auto* edit = window->findChild<QLineEdit*>("SKDDHEdit");
    firstShown = edit->selectedText();
    QTest::keyClicks(edit, "9988");  // typing replaces the selected number
    QTest::keyClick(edit, Qt::Key_Return);
    selected = edit->selectedText();
    window->reject();
  });
  s.ScanBtnClick();
  EXPECT_EQ(firstShown, "A100");
  EXPECT_EQ(selected, "B200");
  // The typed digits were saved to the first order.
  EXPECT_EQ(Head(a_, {"SKDDH"}), "9988");
}

TEST_F(ScanWindows, RangeEditsTakeDigitsOnly) {
  TSearFormState& s = TwoTicked();
  TScanSPCodeFormState form(s);
  TScanSPCodeForm window(form);
  TFormBinder binder(form, window);
  // Both range edits start from this button's handler. The start edit is cleared, then "1-a2" is
  // typed and keeps only its digits, "12".
  form.Click("SetScanGZBtn");
  auto* start = window.findChild<QLineEdit*>("SEdit");
  start->clear();
  QTest::keyClicks(start, "1-a2");
  EXPECT_EQ(form.SEdit.Text(), "12");
}

TEST_F(ScanWindows, ScanPopupOnlyWithPickChecking) {
  TSearFormState& s = TwoTicked();
  // The expected prompt below shows that, after this click, the scan button finds no orders to
  // enter.
  s.CknBtnClick();
  TSearForm window(s);
  TFormBinder binder(s, window);
  window.show();
  auto* scan = window.findChild<QPushButton*>("ScanBtn");
  auto* pop = window.findChild<QMenu*>("ScanPop");
  ASSERT_NE(pop, nullptr);
  prompts.ExpectMessage("请选择需要录入的订单");
  // With pick checking off, the click takes the plain scan road: the prompt, and no popup.
  QTest::mouseClick(scan, Qt::LeftButton);
  EXPECT_FALSE(pop->isVisible());
  main.ScanSPCodeCB.SetChecked(true);
  QTest::mouseClick(scan, Qt::LeftButton);
  EXPECT_TRUE(pop->isVisible());
  // The popup opens at the button's top-right corner, in screen coordinates.
  EXPECT_EQ(pop->pos(), scan->mapToGlobal(QPoint(scan->width(), 0)));
  pop->hide();
}

}  // namespace
}  // namespace quillo
