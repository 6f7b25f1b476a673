/*
 * Shows a working window through the installed modeless port; with none installed it raises,
 * naming the form's class.
 */
#include "platform/ports/ModelessPort.h"

#include <stdexcept>

namespace quillo {

std::unique_ptr<TShownWindow> ShowWorkingWindow(TFormState& form) {
  ModelessPort* port = InstalledPort<ModelessPort>();
  if (!port) throw std::logic_error("no modeless window port installed for " + form.ClassName());
  return port->Show(form);
}

}  // namespace quillo
