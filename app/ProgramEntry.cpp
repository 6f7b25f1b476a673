#include "app/ProgramEntry.h"

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/AppRequestClient.h"
#include "app/AppRequestQueue.h"
#include "app/HandlerGuard.h"
#include "app/ProgramFolder.h"
#include "app/QuilloApplication.h"
#include "app/SingleInstance.h"
#include "app/ports/QtPorts.h"
#include "app/ui/PlaceholderMainWindow.h"
#include "core/DataM.h"
#include "integration/collection/CollectionEngine.h"

namespace quillo {
namespace {

// How long a second start tries to reach an instance that is still starting.
constexpr std::chrono::milliseconds kSecondStartBound{2000};
// How often requests held back by busy work look again.
constexpr int kResumeMilliseconds = 200;

int RunFirstStart(int argc, char** argv, TSingleInstance* instance) {
  QuilloApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  TQtPorts ports;

  TPlaceholderMainWindow mainWindow(ProgramFolder());
  mainWindow.show();

  // The data module with the collection engine: a request collects the
  // clipboard's capture into the order form and saves the order.
  TProgramState program;
  program.ExePath = ProgramFolder();
  program.LogPath = mainWindow.LogPath();
  TMainFormState form;
  TWindowRefs windows;
  TDataModule1 dataModule(program, form, windows);
  TCollectionEngine collection(dataModule);
  mainWindow.SetCollect([&dataModule] { dataModule.GetHtml(false, "", true, ""); });

  TAppRequestQueue requests([&mainWindow](TAppRequest request) {
    RunGuarded([&] { mainWindow.WMAppRequest(request.wParam, request.lParam); });
  });
  // A request waits while a collection or an order save runs.
  requests.SetBusyTest([&dataModule] { return dataModule.OrderBusy(); });
  QTimer resume;
  resume.setInterval(kResumeMilliseconds);
  QObject::connect(&resume, &QTimer::timeout, &resume, [&] {
    requests.Resume();
    if (requests.Waiting() == 0) resume.stop();
  });
  if (instance && !instance->Listen([&](TAppRequest request) {
        requests.Post(request);
        if (requests.Waiting() > 0) resume.start();
      })) {
    std::fprintf(stderr, "quillo: cannot listen on %s; later starts cannot reach this one\n",
                 instance->SocketPath().c_str());
  }
  const int result = app.exec();
  if (instance) instance->StopListening();
  return result;
}

}  // namespace

int ProgramEntry(int argc, char** argv) {
  const std::string firstArgument = argc > 1 ? argv[1] : "";
  const std::string folder = InstanceFolder();
  TSingleInstance instance(folder);
  switch (folder.empty() ? TSingleInstance::TClaim::NoLock : instance.Claim()) {
    case TSingleInstance::TClaim::Second:
      // Touches no window, table or file: hand over the request and end.
      SendAppRequest(instance.SocketPath(), RequestForArgument(firstArgument), kSecondStartBound);
      return 0;
    case TSingleInstance::TClaim::NoLock:
      std::fprintf(stderr, "quillo: no instance lock in \"%s\"; running without one\n", folder.c_str());
      return RunFirstStart(argc, argv, nullptr);
    case TSingleInstance::TClaim::First:
      break;
  }
  return RunFirstStart(argc, argv, &instance);
}

}  // namespace quillo
