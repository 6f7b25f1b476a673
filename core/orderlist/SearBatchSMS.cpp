// The order list's batch SMS window: N28Click (SearOther.cpp) shows it over
// the ticked orders, then reads the list again on the order it stood on.
#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/windows/SMSSendPL.h"
#include "platform/ports/DialogPort.h"

namespace quillo {

void TSearFormState::WireBatchSMS() {
  // N28Click opens ScanQ on the ticked orders before it shows the window.
  ShowBatchSMS = [this] {
    TSMSSendPLFormState window(dm_, ScanQ);
    ShowModal(window);
  };
}

}  // namespace quillo
