/*
 * Shows the order list as a modal window and returns its PickedBH. The optional prepare call runs
 * first, and the window reference points at the window only while it is shown.
 */
#include "core/SearOpen.h"

#include "core/DataM.h"
#include "core/SearFormState.h"
#include "platform/DialogPort.h"
#include "platform/ScopeExit.h"

namespace quillo {

int32_t ShowOrderList(TDataModule1& dm, const std::function<void(TSearFormState&)>& prepare) {
  TSearFormState form(dm);
  if (prepare) prepare(form);
  TSearFormState*& ref = dm.Windows().SearForm;
  ref = &form;
  // Clears the reference on every way out, an exception included, so a null reference keeps
  // meaning the window is closed.
  ScopeExit clear([&ref] { ref = nullptr; });
  ShowModal(form);
  return form.PickedBH;
}

}  // namespace quillo
