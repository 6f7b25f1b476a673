#pragma once
// The main window over a temporary program folder with the delivered
// database: one window at a time on the test's state, with printers and a
// clipboard of the test's own.
#include <memory>
#include <string>

#include "app/ui/main.h"
#include "core/OrderFixture.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/Printers.h"

namespace quillo::apptest {

class MainFormFixture : public datamtest::OrderTest {
 protected:
  void TearDown() override {
    window.reset();
    OrderTest::TearDown();
  }

  TMainForm& Window(const std::string& runParam = "") {
    window.reset();  // one window on the state at a time
    window = std::make_unique<TMainForm>(program, main, folder_.str() + "/", runParam);
    window->SetDataModule(dm.get());
    return *window;
  }

  ScriptedPrinters printers{{"HP 1020", "Zebra"}, "HP 1020"};
  ScopedPrinterPort printerPort{printers};
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  std::unique_ptr<TMainForm> window;
};

}  // namespace quillo::apptest
