/*
 * Holds the one process-wide printer port. Printers() returns it or throws until one is set, and
 * ScopedPrinterPort installs one for a scope, then puts back whichever was set before, so scopes
 * nest.
 */
#include "platform/Printers.h"

#include <algorithm>
#include <stdexcept>

namespace quillo {
namespace {
PrinterPort* g_port = nullptr;
}

// The name must equal an entry of the port's list exactly.
bool PrinterInstalled(PrinterPort& port, const std::string& name) {
  const auto names = port.PrinterNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

PrinterPort& Printers() {
  if (!g_port) throw std::logic_error("no printer port installed");
  return *g_port;
}

void SetPrinterPort(PrinterPort* port) { g_port = port; }

ScopedPrinterPort::ScopedPrinterPort(PrinterPort& port) : previous_(g_port) { g_port = &port; }

ScopedPrinterPort::~ScopedPrinterPort() { g_port = previous_; }

}  // namespace quillo
