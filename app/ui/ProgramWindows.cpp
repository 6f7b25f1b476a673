#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form). None is built yet.
  (void)dialogs;
}

}  // namespace quillo
