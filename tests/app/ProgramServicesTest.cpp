// What the program installs at start: nothing is left missing, a missing
// port is named, and a courier call made from the account window goes out
// through the installed libcurl client to the address in "QuilloSet.ini".
#include "app/ProgramServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <atomic>

#include "app/AppTestSupport.h"
#include "app/ChineseTranslations.h"
#include "app/PortSelfCheck.h"
#include "core/datamodule/DataM.h"
#include "core/text/TextScrambling.h"
#include "integration/courier/DZMDPrintF.h"
#include "integration/courier/DataModuleCouriers.h"
#include "platform/ports/DialogPort.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using Strings = std::vector<std::string>;

// Building the program's services installs every port, and MissingProgramPorts names any port left
// empty.
TEST(ProgramServices, LeaveNoPortMissingAndTheSelfCheckNamesOneTakenAway) {
  testing::TempFolder folder;
  TProgramServices services(folder / "registry");
  EXPECT_EQ(MissingProgramPorts(), Strings{});

  // Installing a null client returns the one it replaced, so this call removes the HTTP client
  // while keeping it for the line below, which puts it back.
  IHttpClient* http = InstallPort<IHttpClient>(nullptr);
  EXPECT_EQ(MissingProgramPorts(), Strings{"HTTP client"});
  InstallPort<IHttpClient>(http);
  EXPECT_EQ(MissingProgramPorts(), Strings{});
}

// While the translations object lives, Qt's own texts and the default locale are Chinese. Once it
// is destroyed, translate gives the English source text again.
TEST(ProgramServices, QtsOwnTextsAndTheCalendarAreChinese) {
  {
    TChineseTranslations translations;
    ASSERT_TRUE(translations.Loaded());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
    EXPECT_EQ(QLocale().monthName(3), QString("三月"));
    EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QString("周一"));
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

// A local HTTP server takes the place of the courier service. Its handler records the request
// body, counts the calls and replies that 7 numbers are available.
TEST(ProgramServices, TheAccountWindowsCountQueryReachesTheServiceThroughTheProgramsClient) {
  testing::TempFolder folder;
  TProgramServices services(folder / "registry");

  testing::LocalHttpServer zto;
  // Atomic, since the handler runs on the server's thread while the test reads the count.
  std::atomic<int> calls = 0;
  std::string body;
  zto.Server().Post("/client/interface.php", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    ++calls;
    res.set_content(R"({"result":true,"counter":{"available":"7"}})", "text/html; charset=utf-8");
  });
  zto.Start();

  TProgramState program;
  program.ExePath = folder.str() + "/";
  TIniFile settings(program.ExePath + kSettingsFile);
  // The account settings are stored encrypted with kCourierAccountKey, and the base path points at
  // the local server.
  settings.WriteString("ZTDZMD", "basepath", EncryptText(zto.Url("/client/interface.php"), kCourierAccountKey));
  settings.WriteString("ZTDZMD", "pid", EncryptText("1000000001", kCourierAccountKey));
  settings.WriteString("ZTDZMD", "suspwd", EncryptText("ZTO123KEY", kCourierAccountKey));

  TMainFormState mainForm;
  TWindowRefs windows;
  TDataModule1 dataModule(program, mainForm, windows);
  TDataModuleCouriers couriers(dataModule);
  ScriptedPrompts prompts;  // the count's message box, answered here
  ScopedPromptPort promptsInstalled(prompts);
  // The expected message carries the count 7 from the server's reply.
  prompts.ExpectMessage("剩余面单号7张");

  TDZMDPrintFormInstance form(windows, program.ExePath + kSettingsFile, couriers.Services());
  form->Tag = 2;
  apptest::WhenShown<QDialog>([](QDialog* window) {
    window->findChild<QPushButton*>("ZTOSearBtn")->click();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  ShowModal(*form);
  // Exactly one request was sent, and its body names the counter call.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(body.find("mail.counter"), std::string::npos) << body;
  // Confirms that the count's message was actually shown.
  EXPECT_TRUE(prompts.AllAnswered());
}

}  // namespace
}  // namespace quillo
