#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/DZMDPrintF.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form).
  dialogs.Register("TDZMDPrintForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TDZMDPrintForm>(parent); });
}

}  // namespace quillo
