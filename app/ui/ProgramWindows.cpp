#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/DZMDPrintF.h"
#include "app/ui/SaveTX.h"
#include "app/ui/base_kdgs.h"
#include "app/ui/setgrid.h"
#include "core/setgrid.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form).
  dialogs.Register("TDZMDPrintForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TDZMDPrintForm>(parent); });
  dialogs.Register("Tbase_kdgsForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<Tbase_kdgsForm>(parent); });
  dialogs.Register("TsetgridForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TsetgridForm>(dynamic_cast<TsetgridFormState&>(form), parent);
  });
  dialogs.Register("TSaveTXForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSaveTXForm>(parent); });
}

}  // namespace quillo
