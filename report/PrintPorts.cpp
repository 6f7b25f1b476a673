#include "report/PrintPorts.h"

#include <stdexcept>

namespace quillo {
namespace {

TReportPorts& Installed() {
  static TReportPorts ports;
  return ports;
}

template <typename T>
T& Required(T* port, const char* what) {
  if (!port) throw std::logic_error(std::string("no ") + what + " port installed");
  return *port;
}

}  // namespace

const TReportPorts& ReportPorts() { return Installed(); }
void SetReportPorts(const TReportPorts& ports) { Installed() = ports; }

ScopedReportPorts::ScopedReportPorts(const TReportPorts& ports) : previous_(Installed()) { Installed() = ports; }
ScopedReportPorts::~ScopedReportPorts() { Installed() = previous_; }

TPrintDialogPort& PrintDialogPort() { return Required(Installed().dialog, "print dialog"); }
TPrintTargetPort& PrintTargetPort() { return Required(Installed().target, "print target"); }
TPreviewPort& PreviewPort() { return Required(Installed().preview, "preview"); }
TDesignerPort& DesignerPort() { return Required(Installed().designer, "designer"); }

}  // namespace quillo
