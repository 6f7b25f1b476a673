#include "app/ProgramEntry.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppRequestClient.h"
#include "app/DesktopSession.h"
#include "app/HandlerGuard.h"
#include "app/PortSelfCheck.h"
#include "app/ProgramFolder.h"
#include "app/ProgramServices.h"
#include "app/QuilloApplication.h"
#include "app/SingleInstance.h"
#include "app/forms/report.h"
#include "app/ports/QtEventPump.h"
#include "app/ui/DownDD.h"
#include "app/ui/WebCJ.h"
#include "app/ui/main.h"
#include "core/datamodule/MarketHosts.h"
#include "core/datamodule/DataM.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "integration/collection/CollectionEngine.h"
#include "integration/courier/DataModuleCouriers.h"
#include "integration/print/ElectronicBranch.h"
#include "integration/print/ReportPrintRoad.h"
#include "integration/browser/SelFHOpen.h"
#include "platform/files/RunTemporaryFiles.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// How long a second start tries to reach the running instance: longer than
// that instance takes to drop peers that connect and stay silent (2 s), so a
// backlog full of them clears in time, with room for a start still under way.
constexpr std::chrono::milliseconds kSecondStartBound{6000};

// The main window, then the data module; the event loop until the main window closes.
int RunProgram(const std::string& runParam, TSingleInstance* instance) {
  TProgramState program;
  TMainFormState mainState;
  TWindowRefs windows;
  TMainForm mainForm(program, mainState, ProgramFolder(), runParam);
  TDataModule1 dataModule(program, mainState, windows);
  // The collection engine: a request collects the clipboard's capture into
  // the order form and saves the order.
  TCollectionEngine collection(dataModule);
  // The courier clients behind the data module's STO_*, YTO_* and ZTO_*.
  TDataModuleCouriers couriers(dataModule);
  // Printing, previewing and designing the templates of table `report`.
  TReportPrintRoad printRoad(dataModule);
  dataModule.SetPrintRoad(&printRoad);
  // Electronic templates: the orders go to the courier's service first.
  TElectronicBranch electronicBranch(dataModule);
  electronicBranch.InstallInto(printRoad);
  // The report menus' "报表配置": the template list of the category shown.
  printRoad.ShowTemplateList = [&dataModule] { ShowReportForm(dataModule, 1); };
  mainForm.SetDataModule(&dataModule);
  // The collection browser: the login buttons open it, its "查看数据" the order list.
  MarketHosts().Load(ProgramFolder() + kSettingsFile);
  TWebCJOpener webCJ(dataModule, mainForm.Handlers(), ProgramFolder());
  // Its download button opens the download of paid orders.
  InstallDownDDWindow(dataModule);
  InstallSelFHForm();
  program.ProChangeToDataForm = [&mainForm] { mainForm.Handlers().ProChangeToDataForm(); };

  // Listening before the first show, so a later start made meanwhile is
  // served once events run (they wait while the start-up collection runs).
  if (instance && !instance->Listen([&mainForm](TAppRequest request) { mainForm.PostAppRequest(request); })) {
    std::fprintf(stderr, "quillo: cannot listen on %s; later starts cannot reach this one\n",
                 instance->SocketPath().c_str());
  }
  // The first show collects the clipboard or empties the order form.
  RunGuarded([&] { mainForm.show(); });
  const int result = QApplication::exec();
  if (instance) instance->StopListening();
  return result;
}

int RunFirstStart(int argc, char** argv, TSingleInstance* instance) {
  if (!DesktopSessionAvailable()) {
    std::fputs(NoDesktopSessionMessage().c_str(), stderr);
    return 2;
  }
  // The embedded browsers draw through OpenGL contexts shared with the windows'.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QuilloApplication app(argc, argv);
  TQtEventPump eventPump;
  ScopedEventPump installedPump(eventPump);
  // The batch files of this run go however the program ends its event loop.
  ScopeExit removeTemporaryFiles([] { RemoveRunTemporaryFiles(); });
  QApplication::setQuitOnLastWindowClosed(false);
  TProgramServices services;
  // A port left without its implementation is a wiring fault of this build:
  // say so now rather than at the first use of the feature behind it.
  if (const std::vector<std::string> missing = MissingProgramPorts(); !missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "quillo: nothing installed for: %s\n", names.c_str());
    return 1;
  }
  // Every change to the program's databases reaches the disk before it
  // returns, so a power cut leaves them whole.
  TKelpDBFileIO::SetDurableWritesDefault(true);

  try {
    return RunProgram(argc > 1 ? argv[1] : "", instance);
  } catch (...) {
    // The main window or the data module could not be made (no Log folder...).
    ReportException(std::current_exception());
    return 1;
  }
}

}  // namespace

int ProgramEntry(int argc, char** argv) {
  const std::string firstArgument = argc > 1 ? argv[1] : "";
  const std::string folder = InstanceFolder(ProgramFolder());
  TSingleInstance instance(folder);
  switch (folder.empty() ? TSingleInstance::TClaim::NoLock : instance.Claim()) {
    case TSingleInstance::TClaim::Second:
      // Touches no window, table or file: hand over the request and end.
      if (SendAppRequest(instance.SocketPath(), RequestForArgument(firstArgument), kSecondStartBound)) return 0;
      std::fprintf(stderr, "quillo: 程序已在运行，但无法把请求交给它（%s）\n", instance.SocketPath().c_str());
      return 1;
    case TSingleInstance::TClaim::NoLock:
      std::fprintf(stderr, "quillo: no instance lock in \"%s\"; running without one\n", folder.c_str());
      return RunFirstStart(argc, argv, nullptr);
    case TSingleInstance::TClaim::First:
      break;
  }
  return RunFirstStart(argc, argv, &instance);
}

}  // namespace quillo
