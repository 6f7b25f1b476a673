#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/DZMDPrintF.h"
#include "app/ui/InputKDDH.h"
#include "core/InputKDDH.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form).
  dialogs.Register("TDZMDPrintForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TDZMDPrintForm>(parent); });
  dialogs.Register("TInputKDDHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TInputKDDHForm>(static_cast<TInputKDDHFormState&>(form), parent);
  });
}

}  // namespace quillo
