/*
 * Looks up printers through the installed printer port, raising when none is installed.
 */
#include "platform/ports/Printers.h"

#include <algorithm>
#include <stdexcept>

namespace quillo {

bool PrinterInstalled(PrinterPort& port, const std::string& name) {
  // The full list is fetched on every call, and the match is exact, so case and spaces must agree.
  const auto names = port.PrinterNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

PrinterPort& Printers() {
  PrinterPort* port = InstalledPort<PrinterPort>();
  if (!port) throw std::logic_error("no printer port installed");
  return *port;
}

}  // namespace quillo
