// The duplicate-order prompt offscreen through the real dialog port: it
// opens with the stored choice, OK gives the checked answer and keeps it
// when asked to, the close box gives Cancel.
#include "app/ui/SaveTX.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/state/SaveTX.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// folder_ is declared before settings_, so the temporary folder exists when the settings path is
// built from it.
class SaveTXWindowTest : public ::testing::Test {
 protected:
  SaveTXWindowTest() { RegisterProgramWindows(dialogs_); }
  apptest::TempFolder folder_;
  std::string settings_ = folder_ / "QuilloSet.ini";
  QtDialogs dialogs_;
  ScopedPort<DialogPort> port_{dialogs_};
};

TEST_F(SaveTXWindowTest, EveryControlHasItsWidget) {
  TSaveTXFormState form(settings_);
  TSaveTXForm window;
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  EXPECT_EQ(window.findChild<QLabel*>("NoteLabel")->toolTip(),
            "订单号为空时有可能是不相同的记录，因此不建议\n您进行覆盖记录，可设置为保存新的记录。");
}

TEST_F(SaveTXWindowTest, OpensWithTheStoredChoiceAndOkGivesTheCheckedAnswer) {
  // Stores answer 2, so the window should open with RB2 checked rather than the default RB3.
  TIniFile(settings_).WriteInteger("WK2", "SaveTX", 2);
  TSaveTXFormState form(settings_);
  bool storedShown = false;
  QString title;
  WhenShown<QDialog>([&](QDialog* window) {
    title = window->windowTitle();
    storedShown = window->findChild<QRadioButton*>("RB2")->isChecked() &&
                  !window->findChild<QRadioButton*>("RB3")->isChecked();
    window->findChild<QRadioButton*>("RB4")->click();
    // Ticking SetDefCBox makes OK write the chosen answer back to the settings; that is why the
    // file reads 4 afterwards.
    window->findChild<QCheckBox*>("SetDefCBox")->click();
    window->findChild<QPushButton*>("OKBtn")->click();
  });
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_EQ(title, "保存提示");
  EXPECT_TRUE(storedShown);
  EXPECT_EQ(form.CheckedAnswer(), 4);
  EXPECT_EQ(TIniFile(settings_).ReadInteger("WK2", "SaveTX", 0), 4);
}

TEST_F(SaveTXWindowTest, TheCloseBoxGivesCancelAndKeepsThePreferredAnswer) {
  TSaveTXFormState form(settings_);
  bool defaultShown = false;
  WhenShown<QDialog>([&](QDialog* window) {
    // With nothing stored, RB3 is the answer the window starts on.
    defaultShown = window->findChild<QRadioButton*>("RB3")->isChecked();
    window->findChild<QRadioButton*>("RB1")->click();
    window->close();  // the close box
  });
  EXPECT_EQ(ShowModal(form), mrCancel);
  EXPECT_TRUE(defaultShown);
  // Zero is ReadInteger's fallback here, so this shows the close box wrote nothing, even though
  // RB1 had been clicked.
  EXPECT_EQ(TIniFile(settings_).ReadInteger("WK2", "SaveTX", 0), 0);
}

}  // namespace
}  // namespace quillo
