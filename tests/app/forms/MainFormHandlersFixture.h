#pragma once
// The main window's handlers without a window, over a temporary program
// folder with the delivered database, with printers and a clipboard of the
// test's own.
#include <memory>
#include <string>

#include "app/forms/MainFormHandlers.h"
#include "core/OrderFixture.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/Printers.h"

namespace quillo::formstest {

class MainFormHandlersFixture : public datamtest::OrderTest {
 protected:
  void TearDown() override {
    handlers.reset();
    OrderTest::TearDown();
  }

  // What the window's creation does: fresh handlers on the state, FormCreate
  // with the test's program folder, the data module set.
  TMainFormHandlers& Created(const std::string& runParam = "") {
    handlers.reset();  // one set of handlers on the state at a time
    handlers = std::make_unique<TMainFormHandlers>(program, main);
    handlers->FormCreate(folder_.str() + "/", runParam);
    handlers->SetDataModule(dm.get());
    return *handlers;
  }

  ScriptedPrinters printers{{"HP 1020", "Zebra"}, "HP 1020"};
  ScopedPrinterPort printerPort{printers};
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  std::unique_ptr<TMainFormHandlers> handlers;
};

}  // namespace quillo::formstest
