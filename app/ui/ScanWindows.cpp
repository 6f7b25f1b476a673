/*
 * Registers four window factories with the dialog port, each under a form name. Each factory takes
 * the generic TFormState, casts it to that window's own state type and builds the window over it
 * with the given parent.
 */
#include "app/ui/ScanWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/Scan.h"
#include "app/ui/ScanSPCode.h"
#include "app/ui/ScanYDH.h"
#include "app/ui/SetPLDH.h"
#include "core/orderlist/Scan.h"
#include "core/orderlist/ScanSPCode.h"
#include "core/orderlist/ScanYDH.h"
#include "core/orderlist/SetPLDH.h"

namespace quillo {

void RegisterScanWindows(QtDialogs& dialogs) {
  dialogs.Register("TScanForm", [](TFormState& form, QWidget* parent) {
    // A dynamic_cast on a reference throws std::bad_cast if the state passed under this name is of
    // another type, so a window is never built over the wrong state.
    return std::make_unique<TScanForm>(dynamic_cast<TScanFormState&>(form), parent);
  });
  dialogs.Register("TScanYDHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TScanYDHForm>(dynamic_cast<TScanYDHFormState&>(form), parent);
  });
  dialogs.Register("TScanSPCodeForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TScanSPCodeForm>(dynamic_cast<TScanSPCodeFormState&>(form), parent);
  });
  dialogs.Register("TSetPLDHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TSetPLDHForm>(dynamic_cast<TSetPLDHFormState&>(form), parent);
  });
}

}  // namespace quillo
