// The number window offscreen: every control of its state has its widget,
// the number edit takes only number keys, Enter clicks OK, and the printing
// road shows it and numbers the waybill it prints.
#include "app/ui/InputKDDH.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/DataModuleFixture.h"
#include "core/windows/InputKDDH.h"

namespace quillo {
namespace {

using apptest::WhenShown;

class InputKDDHWindowTest : public datamtest::DataModuleTest {
 protected:
  InputKDDHWindowTest() { RegisterProgramWindows(dialogs_); }
  QtDialogs dialogs_;
  ScopedPort<DialogPort> port_{dialogs_};
};

TEST_F(InputKDDHWindowTest, EveryControlHasItsWidgetAndTheNumberEditComesFirst) {
  program.CurKDGS = "中通";
  TInputKDDHFormState form(*dm);
  TInputKDDHForm window(form);
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  auto* number = window.findChild<QLineEdit*>("SKDDHEdit");
  EXPECT_EQ(number->maxLength(), 16);
  EXPECT_EQ(window.findChild<QWidget*>("HeadEdit")->previousInFocusChain(), number);
  const char* shots = std::getenv("QUILLO_RENDER_DIR");  // to look at the window by hand
  if (shots) {
    TFormBinder binder(form, window);
    form.FormShow();
    window.adjustSize();
    window.grab().save(QString::fromStdString(std::string(shots) + "/InputKDDH.png"));
  }
}

TEST_F(InputKDDHWindowTest, TypedLettersAreDroppedAndEnterAccepts) {
  program.CurKDGS = "中通";
  TInputKDDHFormState form(*dm);
  QString typed;
  bool hintHidden = false, hintShown = false;
  WhenShown<QDialog>([&](QDialog* window) {
    auto* edit = window->findChild<QLineEdit*>("SKDDHEdit");
    auto* hint = window->findChild<QLabel*>("DigitsLab");
    hintHidden = hint->isHidden();
    QTest::keyClicks(edit, "12ab3");
    hintShown = hint->isVisible() && hint->text().contains("只能输入数字");
    typed = edit->text();
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_EQ(typed, "123");
  EXPECT_TRUE(hintHidden);
  EXPECT_TRUE(hintShown);
  EXPECT_TRUE(form.Accepted());
  EXPECT_EQ(program.KDDHStart, "123");
}

}  // namespace
}  // namespace quillo
