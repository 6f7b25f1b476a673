/*
 * Lists the printer names QPrinterInfo reports, and its default printer's name, as std::string.
 */
#include "app/ports/QtPrinters.h"

#include <QPrinterInfo>

namespace quillo {

std::vector<std::string> QtPrinters::PrinterNames() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

std::string QtPrinters::DefaultPrinter() { return QPrinterInfo::defaultPrinterName().toStdString(); }

}  // namespace quillo
