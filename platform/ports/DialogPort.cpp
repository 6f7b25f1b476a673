/*
 * Opens windows through the installed dialog port and raises std::logic_error when none is
 * installed. Both functions first clear a leftover modal result.
 */
#include "platform/ports/DialogPort.h"

#include <stdexcept>

namespace quillo {

int ShowModal(TFormState& form) {
  DialogPort* port = InstalledPort<DialogPort>();
  if (!port) throw std::logic_error("no dialog port installed for " + form.ClassName());
  // A result left from an earlier showing would otherwise count as this one's.
  if (form.ModalResult() != mrNone) form.SetModalResult(mrNone);
  const int result = port->ShowModal(form);
  form.FormClose();
  return result;
}

}  // namespace quillo

namespace quillo {

void DialogPort::ShowModeless(TFormState& form) {
  throw std::logic_error("this dialog port shows no modeless window: " + form.ClassName());
}

void ShowModeless(TFormState& form) {
  DialogPort* port = InstalledPort<DialogPort>();
  if (!port) throw std::logic_error("no dialog port installed for " + form.ClassName());
  if (form.ModalResult() != mrNone) form.SetModalResult(mrNone);
  port->ShowModeless(form);
}

}  // namespace quillo
