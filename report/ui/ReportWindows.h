#pragma once
// Installs the report windows as the report engine's ports for the
// program's lifetime: the preview, the print dialog and the designer. Needs
// a QApplication; calling it again changes nothing.
namespace quillo {

void InstallReportWindows();

}  // namespace quillo
