// The SMS windows offscreen through the real dialog port: every control has
// its widget, the batch window's counter follows the memo, and a batch send
// shows its log in the window.
#include "app/ui/SMSWindows.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <set>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/MainSMSMenu.h"
#include "app/ui/ProgramWindows.h"
#include "core/state/SMSMenu.h"
#include "core/DataModuleFixture.h"
#include "core/windows/SMSNR.h"
#include "core/windows/SMSSendPL.h"
#include "core/windows/SMSSendSingle.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedHttp.h"

namespace quillo::datamtest {
namespace {

using apptest::WhenShown;

// Each test gets the real Qt dialog port with every program window registered on it, and a
// scripted HTTP client. The two ScopedPort members are declared after what they install, so they
// are built after it and torn down before it.
class SMSWindowsTest : public DataModuleTest {
 protected:
  SMSWindowsTest() { RegisterProgramWindows(dialogs_); }
  void SetUp() override {
    DataModuleTest::SetUp();
    // Stores an SMS host in the settings file before any form reads it; whatever address the send
    // uses, the request reaches the scripted HTTP client, not the network.
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", "http://sms.test");
  }
  QtDialogs dialogs_;
  ScopedPort<DialogPort> dialogPort_{dialogs_};
  ScriptedHttp http_;
  ScopedHttpClient httpPort_{http_};
};

// CheckWidgets returns the names it could not match to a widget, so an empty vector means every
// control of the state was found in the window.
TEST_F(SMSWindowsTest, EveryControlHasItsWidget) {
  TKelpTable orders;
  // The batch state only needs a table to exist for this check, so an empty one is enough.
  TSMSSendPLFormState batch(*dm, orders);
  TSMSSendSingleFormState single(*dm);
  TSMSNRFormState content;
  EXPECT_EQ(TFormBinder::CheckWidgets(batch, TSMSSendPLForm()), std::vector<std::string>{});
  EXPECT_EQ(TFormBinder::CheckWidgets(single, TSMSSendSingleForm()), std::vector<std::string>{});
  EXPECT_EQ(TFormBinder::CheckWidgets(content, TSMSNRForm()), std::vector<std::string>{});
}

TEST_F(SMSWindowsTest, TheTemplateMenuHasAnEntryForEveryItemOfItsState) {
  QWidget window;
  auto* memo = new QPlainTextEdit(&window);
  memo->setObjectName("FHMBMemo");
  TSMSMenuState state;
  InstallSMSMenu(window, state);
  std::set<std::string> names;
  // A zero-delay timer fires only once control is back in an event loop. If the menu is open, that
  // is the menu's own loop. The lambda records the menu's named children, then closes the menu so
  // the emit below can return.
  QTimer::singleShot(0, [&] {
    auto* menu = window.findChild<QMenu*>("SMSMBPop");
    ASSERT_NE(menu, nullptr);
    for (QObject* child : menu->findChildren<QObject*>())
      if (!child->objectName().isEmpty()) names.insert(child->objectName().toStdString());
    menu->close();
  });
  emit memo->customContextMenuRequested(QPoint(2, 2));
  // The state notes which control asked for the menu.
  EXPECT_EQ(state.PopupComponent, "FHMBMemo");
  // The expected names are the five top-level entries plus every item under N1. Names not listed
  // here may also appear without failing.
  std::set<std::string> expected{state.N1.Name, state.N9.Name, state.N10.Name, state.N11.Name, state.N12.Name};
  for (const TMenuItemState& item : state.N1.Items) expected.insert(item.Name);
  for (const std::string& name : expected) EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(SMSWindowsTest, BatchWindowSendsAndLogsOnScreen) {
  main.SMSUserEdit.SetText("u");
  main.SMSPWDEdit.SetText("p");
  main.HFMBMemo.SetText("[收件人单位]好");
  // A single ticked order, so the send makes exactly one request and writes one log line.
  Add("fhm", {{"SOrderID", Variant("T1")}, {"SDW", Variant("nick")}, {"SMobile", Variant("13800000001")},
              {"SEL", Variant(true)}});
  auto orders = Table("fhm", "SEL");
  // One reply is queued for the one request; AllAnswered at the end shows it was used.
  http_.ExpectReply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6");
  prompts.ExpectMessage("发送完毕");
  TSMSSendPLFormState form(*dm, *orders);
  QString title, counter, log;
  // The callback drives the dialog once it is shown. ExitBtn closes it, which lets ShowModal below
  // return.
  WhenShown<QDialog>([&](QDialog* window) {
    title = window->windowTitle();
    window->findChild<QPlainTextEdit*>("NRMemo")->setPlainText("您好[收件人单位]");
    // The counter is read after the memo changes. "您好[收件人单位]" is seven Chinese characters plus the
    // two brackets: nine in all, seven and two.
    counter = window->findChild<QLabel*>("Label4")->text();
    window->findChild<QPushButton*>("SendSMSBtn")->click();
    // The log is read straight after the click, so the send and its log line complete inside the
    // click.
    log = window->findChild<QPlainTextEdit*>("LogMemo")->toPlainText().trimmed();
    window->findChild<QPushButton*>("ExitBtn")->click();
  });
  ShowModal(form);
  EXPECT_EQ(title, "批量发送短信");
  EXPECT_EQ(counter, "共计：9个字符(其中汉字7个,英文2个)");
  EXPECT_EQ(log, "订单编号:T1  买家昵称:nick  手机:13800000001  发送短信成功");
  EXPECT_TRUE(http_.AllAnswered());
}

}  // namespace
}  // namespace quillo::datamtest
