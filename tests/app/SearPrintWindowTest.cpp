// The order list's printing controls offscreen: the print keys of the key
// preview reach the printing road, the buttons open their popups at their
// right edge, the labels print the ticked orders; and a look at a popup.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <filesystem>

#include "app/FormBinder.h"
#include "app/ui/Sear.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/PrintRoad.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/orderlist/SearFormState.h"
#include "core/schema/DatabasePassword.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

// A printing road that records each print call as a verb followed by the report name: "one",
// "all", "note" or "notes". LoadMyReport answers true without recording, and the void members do
// nothing, so only the four recorded kinds can appear in calls.
struct KeyRoad : TPrintRoad {
  bool LoadMyReport(const std::string&, const std::string&) override { return true; }
  bool LoadMyReportDB(const std::string& name, TDataSet&) override { return Call("one " + name); }
  bool LoadMyReportALLDB(const std::string& name, const std::string&, const std::string&) override {
    return Call("all " + name);
  }
  bool PrintFHD(const std::string& name, TDataSet&) override { return Call("note " + name); }
  bool PrintALLFHD(const std::string& name, const std::string&, const std::string&) override {
    return Call("notes " + name);
  }
  void PrintBB(const std::string&) override {}
  void showmenu(const std::string&) override {}
  void showreport(const std::string&) override {}
  void designreport(const std::string&) override {}
  void NsetupClick() override {}
  // Appends the entry and reports success, so the window never sees a failed print.
  bool Call(const std::string& c) {
    calls.push_back(c);
    return true;
  }
  // Entries in the order the road received them, compared whole by the test.
  std::vector<std::string> calls;
};

class SearPrintWindowTest : public ::testing::Test {
 protected:
  // Builds a fresh delivered database in the temporary folder and puts one order into fhm, dated
  // 2026-12-12. The clock is fixed to that same day, 0.4 of a day past midnight.
  SearPrintWindowTest() {
    WriteDeliveredDatabases(folder_.str());
    program_.ExePath = folder_.str() + "/";
    dm_ = std::make_unique<TDataModule1>(program_, main_, windows_);
    // Installed before any window is built, so the prints the window sends end up in road_.calls.
    dm_->SetPrintRoad(&road_);
    SetClock([] { return EncodeDate(2026, 12, 12) + 0.4; });
    std::filesystem::create_directories(QUILLO_SCREENSHOTS);
    TKelpTable t;
    t.SetDatabaseName(dm_->DatabasePath());
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName("fhm");
    t.Open();
    t.Append();
    t.FieldByName("SName").SetAsString("张三");
    t.FieldByName("SAddress").SetAsString("北京");
    t.FieldByName("SJJDate").SetAsDateTime(EncodeDate(2026, 12, 12));
    t.Post();
  }
  // Passes an empty function to SetClock, the counterpart of the fixed clock set in the
  // constructor.
  ~SearPrintWindowTest() override { SetClock({}); }

  testing::TempFolder folder_;
  ScriptedPrompts prompts_;
  // Declared after prompts_ because members are built in declaration order, so prompts_ already
  // exists when the port takes it.
  ScopedPromptPort promptPort_{prompts_};
  TProgramState program_;
  TMainFormState main_;
  TWindowRefs windows_;
  KeyRoad road_;
  // Declared last, so it is destroyed first, while road_ and the state objects it was given still
  // exist.
  std::unique_ptr<TDataModule1> dm_;
};

TEST_F(SearPrintWindowTest, KeysLabelsAndPopupsReachTheRoad) {
  TSearFormState state(*dm_);
  TSearForm window(state);
  TFormBinder binder(state, window);
  state.FormShow();
  // Each box holds one report and selects it, so every road entry names one of these two reports.
  state.RepBox.SetItems({"申通快递单"});
  state.RepBox.SetItemIndex(0);
  state.FHDRepBox.SetItems({"发货单"});
  state.FHDRepBox.SetItemIndex(0);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The four print keys give, in order, one, all, note and notes. Shift+F1 adds nothing, so the
  // calls list stays at four entries here.
  QTest::keyClick(&window, Qt::Key_F1);
  QTest::keyClick(&window, Qt::Key_F1, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_F2);
  QTest::keyClick(&window, Qt::Key_F2, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_F1, Qt::ShiftModifier);  // not a print key
  // Label16 prints all waybills and Label15 prints all notes, which makes the fifth and sixth
  // entries.
  QTest::mouseClick(window.findChild<QLabel*>("Label16"), Qt::LeftButton);
  QTest::mouseClick(window.findChild<QLabel*>("Label15"), Qt::LeftButton);
  EXPECT_EQ(road_.calls, (std::vector<std::string>{"one 申通快递单", "all 申通快递单", "note 发货单", "notes 发货单",
                                                   "all 申通快递单", "notes 发货单"}));

  // Without double printing the button's popup opens at its right edge, level with its top.
  auto* print = window.findChild<QPushButton*>("PrintBtn");
  // Fetched before the click, so the same pointer can be polled until the popup shows.
  QMenu* popup = window.Menu("OnePrintPop");
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(print, Qt::LeftButton);
  // The popup shows through the event loop, so the test waits for it instead of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
  // Level with the button's top, at its right edge unless the screen ends first.
  const QPoint edge = print->mapToGlobal(QPoint(print->width(), 0));
  EXPECT_EQ(popup->pos().y(), edge.y());
  // For example, if the edge is at x 900 on a 1024-wide screen and the popup is 200 wide, the
  // popup is pushed left and only y is checked.
  if (edge.x() + popup->width() <= print->screen()->geometry().right()) {
    EXPECT_EQ(popup->pos().x(), edge.x());
  }
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_EQ(popup->actions()[0]->text().toStdString(), "单笔打印快递单");
  EXPECT_EQ(popup->actions()[1]->text().toStdString(), "单笔打印发货单");
  window.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/sear-print-window.png"));
  popup->grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/sear-print-popup.png"));
  // Triggering the second item directly prints one note. The popup is hidden by hand before the
  // next button is clicked.
  popup->actions()[1]->trigger();
  popup->hide();
  EXPECT_EQ(road_.calls.back(), "note 发货单");

  QTest::mouseClick(window.findChild<QPushButton*>("PrintAllBtn"), Qt::LeftButton);
  QMenu* batch = window.Menu("PLPrintPop");
  ASSERT_TRUE(QTest::qWaitFor([batch] { return batch->isVisible(); }));
  EXPECT_EQ(batch->actions()[0]->text().toStdString(), "批量打印快递单");
  batch->hide();
  // Every prompt scripted on prompts_ must have been used up.
  EXPECT_TRUE(prompts_.AllAnswered());
}

}  // namespace
}  // namespace quillo
