#include "app/ProgramServices.h"

#include "app/ui/ProgramWindows.h"
#include "report/qt/QtReportServices.h"
#include "report/ui/ReportWindows.h"

namespace quillo {

TProgramServices::TProgramServices(const std::string& registryFile) : registry_(registryFile) {
  RegisterProgramWindows(qtPorts_.Dialogs());
  InstallQtReportServices();  // after the printers port, which it reads
  InstallReportWindows();
}

}  // namespace quillo
