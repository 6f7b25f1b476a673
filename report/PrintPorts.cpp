/*
 * Hands out the installed implementation of each port through Required, which throws
 * std::logic_error naming the port when no implementation is installed.
 */
#include "report/PrintPorts.h"

#include <stdexcept>

namespace quillo {
namespace {

template <typename Port>
Port& Required(const char* what) {
  Port* port = InstalledPort<Port>();
  if (!port) throw std::logic_error(std::string("no ") + what + " port installed");
  return *port;
}

}  // namespace

TPrintDialogPort& PrintDialogPort() { return Required<TPrintDialogPort>("print dialog"); }
TPrintTargetPort& PrintTargetPort() { return Required<TPrintTargetPort>("print target"); }
TPreviewPort& PreviewPort() { return Required<TPreviewPort>("preview"); }
TDesignerPort& DesignerPort() { return Required<TDesignerPort>("designer"); }

}  // namespace quillo
