// The order list's search and help windows offscreen: every name the code
// uses has its widget, F3 and the button beside the query open the detail
// search, the help shows its headings; and a look at the three.
#include "app/ui/SearSearch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>

#include "app/FormBinder.h"
#include "app/QtText.h"
#include "app/ui/Sear.h"
#include "core/datamodule/DataM.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/SHelp.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearSub.h"
#include "core/schema/DatabasePassword.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

// Builds a fresh data module on delivered databases with a fixed clock. Unlike the print test, it
// installs no road and adds orders only on request.
class SearSearchWindowTest : public ::testing::Test {
 protected:
  SearSearchWindowTest() {
    WriteDeliveredDatabases(folder_.str());
    program_.ExePath = folder_.str() + "/";
    dm_ = std::make_unique<TDataModule1>(program_, main_, windows_);
    SetClock([] { return EncodeDate(2026, 12, 12) + 0.4; });
    std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  }
  ~SearSearchWindowTest() override { SetClock({}); }

  // Opens its own table on the data module's database and appends one fhm row with the given name,
  // dated the clock's day.
  void AddOrder(const std::string& name) {
    TKelpTable t;
    t.SetDatabaseName(dm_->DatabasePath());
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName("fhm");
    t.Open();
    t.Append();
    t.FieldByName("SName").SetAsString(name);
    t.FieldByName("SJJDate").SetAsDateTime(EncodeDate(2026, 12, 12));
    t.Post();
  }

  // Saves the window's current picture under the screenshots folder.
  static void Shoot(QWidget& window, const char* file) {
    window.grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/") + QString::fromUtf8(file));
  }

  testing::TempFolder folder_;
  ScriptedPrompts prompts_;
  // Built after prompts_, which it takes, because members are built in declaration order.
  ScopedPromptPort promptPort_{prompts_};
  TProgramState program_;
  TMainFormState main_;
  TWindowRefs windows_;
  std::unique_ptr<TDataModule1> dm_;
};

// CheckWidgets returns the names that have no widget, so an empty vector means each name was
// found.
TEST_F(SearSearchWindowTest, EveryNameHasItsWidgetAndTheWindowsShowTheirTexts) {
  TMoreSearFormState more(*dm_);
  TMoreSearForm moreWindow(more);
  EXPECT_EQ(TFormBinder::CheckWidgets(more, moreWindow), std::vector<std::string>{});
  // Each SDPopup item must match exactly one QAction by name; zero or two would both fail.
  for (const TMenuItemState& item : more.SDPopup)
    EXPECT_EQ(moreWindow.findChildren<QAction*>(Q(item.Name)).size(), 1) << item.Name;
  EXPECT_EQ(moreWindow.SpanMenu()->actions().size(), 9);

  TSearSubFormState sub(*dm_);
  TSearSubForm subWindow;
  EXPECT_EQ(TFormBinder::CheckWidgets(sub, subWindow), std::vector<std::string>{});

  TSHelpFormState help;
  TSHelpForm helpWindow;
  EXPECT_EQ(TFormBinder::CheckWidgets(help, helpWindow), std::vector<std::string>{});

  // The binders are made only after the name checks pass, and all three windows are shown and
  // exposed before their texts and sizes are read.
  TFormBinder moreBinder(more, moreWindow);
  TFormBinder subBinder(sub, subWindow);
  TFormBinder helpBinder(help, helpWindow);
  for (QWidget* w : {static_cast<QWidget*>(&moreWindow), static_cast<QWidget*>(&subWindow),
                     static_cast<QWidget*>(&helpWindow)}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  EXPECT_EQ(moreWindow.windowTitle().toStdString(), "更多条件查询订单");
  EXPECT_EQ(subWindow.windowTitle().toStdString(), "根据订单明细查询");
  EXPECT_EQ(helpWindow.windowTitle().toStdString(), "订单综合管理操作说明");
  EXPECT_EQ(helpWindow.size(), QSize(768, 487));
  // Heading1 to Heading6 are compared with kHelpSections[0] to [5], one heading per section.
  for (int i = 1; i <= 6; ++i) {
    auto* heading = helpWindow.findChild<QLabel*>(QStringLiteral("Heading%1").arg(i));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text().toStdString(), kHelpSections[i - 1].Heading);
  }
  EXPECT_EQ(helpWindow.findChild<QLabel*>("Legend5")->text().toStdString(), "囤货中");

  // A span item sets the pickers through the state.
  moreWindow.SpanMenu()->actions()[0]->trigger();
  // The first span item gives tag 1 and puts the clock's day into SDate.
  EXPECT_EQ(more.CheckedSpanTag(), 1);
  EXPECT_EQ(DateTimeToStr(more.SDate.DateTime()), "2026-12-12");

  Shoot(moreWindow, "moresear.png");
  Shoot(subWindow, "searsub.png");
  Shoot(helpWindow, "shelp.png");
}

TEST_F(SearSearchWindowTest, F3AndTheButtonBesideTheQueryOpenTheDetailSearch) {
  AddOrder("张三");
  // Three dialogs are queued in the order they are expected to open: two detail searches, then the
  // help. Each closes through its CloseBtn.
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port{dialogs};
  dialogs.Expect("TSearSubForm", {ScriptedDialogs::Click("CloseBtn")});
  dialogs.Expect("TSearSubForm", {ScriptedDialogs::Click("CloseBtn")});
  dialogs.Expect("TSHelpForm", {ScriptedDialogs::Click("CloseBtn")});
  TSearFormState state(*dm_);
  TSearForm window(state);
  TFormBinder binder(state, window);
  state.FormShow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  auto* button = window.findChild<QToolButton*>("SearSubBtn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip().toStdString(), "根据订单明细查询所有订单(按F3快捷键查询)");
  // The button, F3 and SMBtn each open one dialog. SMBtn opens the help, as History shows.
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClick(&window, Qt::Key_F3);
  QTest::mouseClick(window.findChild<QPushButton*>("SMBtn"), Qt::LeftButton);
  EXPECT_EQ(dialogs.History(), (std::vector<std::string>{"TSearSubForm", "TSearSubForm", "TSHelpForm"}));
  EXPECT_TRUE(dialogs.AllAnswered());
  // Once each dialog has closed, its reference in windows_ is cleared again.
  EXPECT_EQ(windows_.SearSubForm, nullptr);
  EXPECT_EQ(windows_.SHelpForm, nullptr);
}

}  // namespace
}  // namespace quillo
