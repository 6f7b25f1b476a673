#pragma once
// Installs the report engine's Qt services for the program's lifetime: the
// WenQuanYi Micro Hei font, the text measurer over real fonts and the
// printer as print target. Printer names come from the printers port. Needs
// a QGuiApplication; calling it again changes nothing.
namespace quillo {

void InstallQtReportServices();

}  // namespace quillo
