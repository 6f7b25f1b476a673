/*
 * Shows a form modally through the installed dialog port. It throws logic_error when no port is
 * installed, and clears any leftover modal result first.
 */
#include "platform/DialogPort.h"

#include <stdexcept>

namespace quillo {

int ShowModal(TFormState& form) {
  DialogPort* port = InstalledPort<DialogPort>();
  if (!port) throw std::logic_error("no dialog port installed for " + form.ClassName());
  if (form.ModalResult() != mrNone) form.SetModalResult(mrNone);
  return port->ShowModal(form);
}

}  // namespace quillo
