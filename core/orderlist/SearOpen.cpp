/*
 * Shows the order list modally, sets the window references to the form and its order-list link
 * only while it is shown, and returns PickedBH.
 */
#include "core/orderlist/SearOpen.h"

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearOrderListLink.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

int32_t ShowOrderList(TDataModule1& dm, const std::function<void(TSearFormState&)>& prepare) {
  TSearFormState form(dm);
  if (prepare) prepare(form);
  TSearFormState*& ref = dm.Windows().SearForm;
  TSearOrderListLink link(form);
  TOrderListLink*& listRef = dm.Windows().OrderList;
  ref = &form;
  listRef = &link;
  // Clears both references on every exit, including an exception from ShowModal.
  ScopeExit clear([&ref, &listRef] {
    ref = nullptr;
    listRef = nullptr;
  });
  ShowModal(form);
  return form.PickedBH;
}

}  // namespace quillo
