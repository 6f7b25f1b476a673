// The order list's batch SMS: the ticked orders go to the batch SMS window,
// then the list is read again on the order it stood on.
#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/qmvfun.h"
#include "core/windows/SMSSendPL.h"
#include "platform/DialogPort.h"
#include "platform/Variant.h"

namespace quillo {

void TSearFormState::N28Click() {
  PostPending();
  TableCloser closer(ScanQ);
  ScanQ.SetFilterOptions(TickedFilterOptions());
  dm_.OpenTable(ScanQ, dm_.DatabasePath(), "fhm", TickedOrderFilter(), FHMQ.IndexName(), true);
  if (!ScanQ.Active() || ScanQ.IsEmpty()) {
    ScanQ.Close();
    ShowMsg("请选择需要发送短信的订单");
    return;
  }
  const int32_t bh = FHMQ.Active() && !FHMQ.IsEmpty() ? FHMQ.FieldByName("BH").AsInteger() : 0;
  {
    TSMSSendPLFormState window(dm_, ScanQ);
    ShowModal(window);
  }
  ScanQ.Close();
  const std::string filter = FHMQ.Filter(), index = FHMQ.IndexName();
  OpenOrders(filter, index);
  if (bh > 0 && FHMQ.Active()) FHMQ.Locate("BH", Variant(bh), 0);
}

}  // namespace quillo
