// The template list and the download window offscreen, through the real
// dialog and modeless ports: every control has its widget; a pack fetched
// from a stalled server keeps the list from taking input until the cancel
// label ends it; a pack fetched from the fixture server prints through the
// printing road to a PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/forms/ZJDown.h"
#include "app/forms/report.h"
#include "app/ports/QtDialogs.h"
#include "app/ports/QtEventPump.h"
#include "app/ports/QtModeless.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/ZJDown.h"
#include "app/ui/report.h"
#include "core/state/UpdateConfig.h"
#include "core/DataModuleFixture.h"
#include "core/PackWriter.h"
#include "core/delivered/DeliveredRows.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "platform/text/TextCodec.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/FixtureUpdateServer.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

// Loads the delivered waybill template and replaces its first "订单编号" text with marker, so the
// printed PDF can be searched for it. find returns npos if the text is missing, and replace then
// throws.
std::string Template(const std::string& marker) {
  std::ifstream in(DeliveredTemplatesFolder() + "/waybill.json", std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(in)), {});
  const std::string from = "\"text\": \"订单编号\"";
  json.replace(json.find(from), from.size(), "\"text\": \"" + marker + "\"");
  return json;
}

// Builds a pack with one entry whose name is converted to GBK.
std::string Pack(const std::string& entry, const std::string& bytes) {
  return packtest::WritePack("", {{Utf8ToGbk(entry), bytes, 0}}, true);
}

void Screenshot(QWidget* window, const char* name) {
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  window->grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS) + "/" + name + ".png");
}

// Installs the real Qt dialog, modeless, event pump and HTTP ports, plus a fixture update server,
// over the data module fixture.
class TemplateWindowsTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    RegisterProgramWindows(dialogs);
    std::filesystem::create_directory(Path("tmp"));
    // Points TMPDIR into the test folder, so temporary files go there. TearDown unsets it.
    setenv("TMPDIR", Path("tmp").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    UpdateConfig() = savedConfig_;
    DataModuleTest::TearDown();
  }
  QtDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
  // Declared after dialogs, which it takes; members are built in declaration order.
  QtModeless modeless{dialogs};
  ScopedPort<ModelessPort> modelessPort{modeless};
  TQtEventPump pump;
  ScopedEventPump pumpInstalled{pump};
  CurlHttpClient http;
  ScopedHttpClient httpInstalled{http};
  testing::FixtureUpdateServer server;

 private:
  // Copied when the fixture is built, before the test edits UpdateConfig; TearDown puts it back.
  TUpdateConfig savedConfig_ = UpdateConfig();
};

TEST_F(TemplateWindowsTest, EveryControlHasItsWidget) {
  TReportFormState list(*dm);
  TReportForm listWindow(list);
  EXPECT_EQ(TFormBinder::CheckWidgets(list, listWindow), std::vector<std::string>{});
  TZJDownFormState down(program, *dm, windows);
  TZJDownForm downWindow(down);
  EXPECT_EQ(TFormBinder::CheckWidgets(down, downWindow), std::vector<std::string>{});
  // The download window has its progress bar and is frameless and stays on top.
  EXPECT_TRUE(downWindow.findChild<QProgressBar*>("QProgressBar1"));
  EXPECT_TRUE(downWindow.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(downWindow.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(TemplateWindowsTest, AStalledDownloadHoldsTheListUntilTheCancelLabel) {
  server.Put("MB/中通.zip", Pack("中通2@中通.rmf", Template("x")));
  // The pack exists but the server stalls on it. The list of servers ends with ';'.
  server.Stalled("MB/中通.zip");
  UpdateConfig().Servers = server.Base() + ";";
  // The update is confirmed with IDOK; after the cancel, the failure message follows.
  prompts.ExpectMessage("是否更新中通模板", IDOK).ExpectMessage("中通更新失败,或无更新");

  bool listBlocked = false, sawDownload = false;
  std::string label;
  apptest::WhenShown<QDialog>([&](QDialog* listWindow) {
    Screenshot(listWindow, "template-list");
    auto& state = *windows.ReportForm;
    // Moves RepQ to the 中通快递单 row before the update is triggered.
    for (state.RepQ.First(); !state.RepQ.Eof(); state.RepQ.Next())
      if (state.RepQ.FieldByName("repname").AsString() == "中通快递单") break;
    // While the download runs: the download window is the one taking input.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll, listWindow] {
      auto* down = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Skips ticks while no modal dialog is active, while the list itself is active, or while the
      // active dialog is hidden.
      if (!down || down == listWindow || !down->isVisible()) return;
      // The download itself has begun (not only the window).
      if (!down->findChild<QLabel*>("Label1")->text().startsWith("正在下载组件:")) return;
      poll->deleteLater();
      sawDownload = true;
      listBlocked = QApplication::activeModalWidget() != listWindow;
      label = down->findChild<QLabel*>("Label1")->text().toStdString();
      Screenshot(down, "download-window");
      // Clicking Label2 cancels the stalled download, which lets the trigger return and the close
      // run.
      QTest::mouseClick(down->findChild<QLabel*>("Label2"), Qt::LeftButton);
    });
    poll->start(50);
    listWindow->findChild<QAction*>("GetNewMBItem")->trigger();
    listWindow->findChild<QPushButton*>("CloseBtn")->click();
  });
  // Returns once the list has closed, after the handler's clicks.
  ShowReportForm(*dm, 0);
  EXPECT_TRUE(sawDownload);
  EXPECT_TRUE(listBlocked);
  EXPECT_EQ(label, "正在下载组件:中通.zip...");
  EXPECT_EQ(windows.ReportForm, nullptr);
  // A cancelled download adds no report row for the pack's template.
  EXPECT_TRUE(Rows("report", "repname='中通2'", {"ID"}).empty());
}

TEST_F(TemplateWindowsTest, AFetchedPackPrintsThroughTheRoadToPdf) {
  server.Put("MB/中通.zip", Pack("中通新版@中通.rmf", Template("新版单号")));
  TZJDownFormState down(program, *dm, windows);
  {
    auto shown = ShowWorkingWindow(down);
    ASSERT_TRUE(down.DownZJandUpdate(server.Base() + "MB/", "中通.zip", "M"));
  }
  // One printer named 仓库, which is also the default.
  ScriptedPrinters printers({"仓库"}, "仓库");
  ScopedPrinterPort scopedPrinters(printers);
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry(registry);
  InstallQtReportServices();
  const std::string pdf = Path("fetched.pdf");
  QtPrintTargetPort target(pdf);
  ScopedPort<TPrintTargetPort> scopedTarget(target);
  // Adds an order for 王五 and makes it the current one.
  program.CurBH = Add("fhm", {{"SName", "王五"}, {"SKDDH", "SF100"}});
  program.PrintType = "D";
  program.RepVarType = "A";
  main.NameEdit.SetText("王五");
  main.AddressEdit.SetText("广东省 深圳市 南山区 科技园1号");
  main.MobileEdit.SetText("13900139000");
  main.CNameEdit.SetText("李寄件");
  // As the printing road's PDF test prints: straight to the printer.
  main.PCCB2.SetChecked(true);
  main.PCCB3.SetChecked(true);
  main.PCCB4.SetChecked(true);
  main.PCCB7.SetChecked(true);
  TReportPrintRoad road(*dm);
  // The number window, should the road ask for the waybill number.
  apptest::WhenShown<QDialog>([](QDialog* window) {
    if (auto* edit = window->findChild<QLineEdit*>("SKDDHEdit")) {
      QTest::keyClicks(edit, "SF100");
      QTest::keyClick(edit, Qt::Key_Return);
    }
  });
  // The PDF must contain both the marker from the fetched template and the order's name.
  ASSERT_TRUE(road.LoadMyReport("中通新版", "S"));
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("新版单号"), std::string::npos) << text;
  EXPECT_NE(text.find("王五"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillo
