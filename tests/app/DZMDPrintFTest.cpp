// The e-waybill account window offscreen: every control of its state has its
// widget, the password edits mask, and shown for ZTO it shows the ZTO page,
// names the courier, asks the count and saves what was typed.
#include "app/ui/DZMDPrintF.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>

#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/text/TextScrambling.h"
#include "integration/courier/DZMDPrintF.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedPrompts.h"
#include "app/AppTestSupport.h"
#include "core/SilentCourierServices.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// Courier services that answer only the count query.
class CountOnlyServices : public datamtest::SilentCourierServices {
 public:
  // The count text that ZTO_GetCount hands back. The second test's expected "剩余面单号5张" message
  // carries this 5.
  std::string count = "5";
  // Counts the count queries, so the test can check that the search button asks exactly once.
  int countAsked = 0;
  void ZTO_GetCount(std::string& out) override {
    ++countAsked;
    out = count;
  }
};

// Fixture for the account window. The constructor registers the program windows with the Qt
// dialogs, so showing a form state opens its widget. Members are destroyed in reverse order, so
// the scoped ports are removed before the dialogs and prompts they point to.
class DZMDPrintFormWindowTest : public ::testing::Test {
 protected:
  DZMDPrintFormWindowTest() { RegisterProgramWindows(dialogs_); }
  testing::TempFolder folder_;
  // folder_ is declared first, so the temporary folder exists before this path inside it is built.
  std::string settings_ = folder_ / "QuilloSet.ini";
  CountOnlyServices services_;
  QtDialogs dialogs_;
  ScopedPort<DialogPort> port_{dialogs_};
  ScriptedPrompts prompts_;
  ScopedPromptPort promptPort_{prompts_};
  TWindowRefs windows_;
};

TEST_F(DZMDPrintFormWindowTest, EveryControlHasItsWidgetAndThePasswordEditsMask) {
  TDZMDPrintFormState form(settings_, services_);
  TDZMDPrintForm window;
  // CheckWidgets lists the controls of the state that have no widget of the same name; an empty
  // list means every control is matched.
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
  TFormBinder binder(form, window);
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    const std::string name = edit->objectName().toStdString();
    // Only these three edits hold passwords; every other edit must show its text plainly.
    const bool secret = name == "STcuspwdEdit" || name == "YTCustPWDEdit" || name == "ZTPWDEdit";
    EXPECT_EQ(edit->echoMode(), secret ? QLineEdit::Password : QLineEdit::Normal) << name;
  }
  auto* pages = window.findChild<QStackedWidget*>("Notebook1");
  ASSERT_EQ(pages->count(), 3);
  // The stacked pages must follow the state's Notebook1 page names, in the same order.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages->widget(i)->objectName().toStdString(), form.Notebook1.Pages()[i]);
}

TEST_F(DZMDPrintFormWindowTest, ShownForZTOItShowsTheZTOPageAndSavesWhatWasTyped) {
  TDZMDPrintFormInstance form(windows_, settings_, services_);
  // With Tag set to 2 the shown window is expected to open on the ZTO page.
  form->Tag = 2;
  prompts_.ExpectMessage("剩余面单号5张");
  QString page, setCaption, title;
  // The action runs inside the modal loop. It only records values into the captured strings, which
  // are checked after ShowModal returns.
  WhenShown<QDialog>([&](QDialog* window) {
    page = window->findChild<QStackedWidget*>("Notebook1")->currentWidget()->objectName();
    setCaption = window->findChild<QPushButton*>("SetBtn")->text();
    title = window->windowTitle();
    QTest::keyClicks(window->findChild<QLineEdit*>("ZTPartnerEdit"), "P100");
    QTest::keyClicks(window->findChild<QLineEdit*>("ZTPWDEdit"), "key-1");
    window->findChild<QPushButton*>("ZTOSearBtn")->click();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  // CloseBtn ends the modal window with mrCancel; the typed values must still reach the settings
  // file.
  EXPECT_EQ(ShowModal(*form), mrCancel);
  EXPECT_EQ(page, "ZTO");
  EXPECT_EQ(setCaption, "同步至中通并打印");
  EXPECT_EQ(title, "中通电子面单打印");
  EXPECT_EQ(services_.countAsked, 1);
  EXPECT_TRUE(prompts_.AllAnswered());
  EXPECT_EQ(form->ZTPWDEdit.Text(), "key-1");
  const TIniFile ini(settings_);
  // Both values are stored encrypted under the ZTDZMD section; decrypting with the courier account
  // key must give back what was typed.
  EXPECT_EQ(DecryptText(ini.ReadString("ZTDZMD", "pid", ""), kCourierAccountKey), "P100");
  EXPECT_EQ(DecryptText(ini.ReadString("ZTDZMD", "suspwd", ""), kCourierAccountKey), "key-1");
}

}  // namespace
}  // namespace quillo
