#pragma once
// The printers installed on the machine, as a port: their names and the
// default one. The program installs its Qt implementation
// (InstallPort<PrinterPort>); tests and headless tools install a
// ScriptedPrinters with the list they need.
#include <string>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::vector<std::string> PrinterNames() = 0;
  // Empty when no printer is installed.
  virtual std::string DefaultPrinter() = 0;
};

class ScriptedPrinters : public PrinterPort {
 public:
  ScriptedPrinters() = default;
  ScriptedPrinters(std::vector<std::string> names, std::string defaultPrinter)
      : names_(std::move(names)), default_(std::move(defaultPrinter)) {}
  void SetPrinters(std::vector<std::string> names, std::string defaultPrinter) {
    names_ = std::move(names);
    default_ = std::move(defaultPrinter);
  }
  std::vector<std::string> PrinterNames() override { return names_; }
  std::string DefaultPrinter() override { return default_; }

 private:
  std::vector<std::string> names_;
  std::string default_;
};

// Whether name is one of the installed printers (exact match).
bool PrinterInstalled(PrinterPort& port, const std::string& name);

// The installed port; asking with none installed raises std::logic_error.
PrinterPort& Printers();
using ScopedPrinterPort = ScopedPort<PrinterPort>;

}  // namespace quillo
