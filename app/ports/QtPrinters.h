#pragma once
// The printers the system's print service knows, and its default one.
#include "platform/ports/Printers.h"

namespace quillo {

class QtPrinters : public PrinterPort {
 public:
  std::vector<std::string> PrinterNames() override;
  std::string DefaultPrinter() override;
};

}  // namespace quillo
