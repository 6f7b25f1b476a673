#pragma once
// Modal windows. Code below the user interface opens a window through this
// port by handing it the window's form state; the port shows the window that
// belongs to the form's class name, runs FormShow when it appears, lets the
// user work until the form's ModalResult is set or the window is closed, and
// returns the modal result (mrCancel for the close box). The program
// installs its Qt implementation, tests a ScriptedDialogs.
#include "platform/controls/FormState.h"
#include "platform/ports/PortSlot.h"

namespace quillo {

class DialogPort {
 public:
  virtual ~DialogPort() = default;
  virtual int ShowModal(TFormState& form) = 0;
  // Shows the window without waiting (FormShow runs as it appears). Setting
  // the form's ModalResult later closes it, as the user's close box does;
  // its FormClose runs then. Raising std::logic_error by default: a port
  // without modeless windows refuses them loudly.
  virtual void ShowModeless(TFormState& form);
};

// Through the installed port (InstallPort, ScopedPort). The form's
// ModalResult is reset to mrNone first; when the port returns, the form's
// FormClose runs (so a port does not run it) and may raise. Showing a window
// with no port installed raises std::logic_error, so a window never goes
// unnoticed in a headless run.
int ShowModal(TFormState& form);
// Through the installed port, with the form's ModalResult reset to mrNone first.
void ShowModeless(TFormState& form);

}  // namespace quillo
