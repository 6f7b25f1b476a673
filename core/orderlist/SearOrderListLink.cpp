#include "core/orderlist/SearOrderListLink.h"

#include "core/orderlist/SearFormState.h"

namespace quillo {

TDataSet* TSearOrderListLink::FHMQ() { return &form_.FHMQ; }

int& TSearOrderListLink::PrintBatchNo() { return form_.PrintBatchNo; }

TStatisticsFilter TSearOrderListLink::StatisticsFilter() const {
  TStatisticsFilter f;
  f.SDate = form_.SDate.DateTime();
  f.EDate = form_.EDate.DateTime();
  const auto& tabs = form_.ZTTab.Tabs;
  if (form_.ZTTab.TabIndex >= 0 && form_.ZTTab.TabIndex < int(tabs.size())) f.ZTTabCaption = tabs[form_.ZTTab.TabIndex];
  f.KDGSBox = form_.KDGSBox.Text();
  f.OrderIDEdit = form_.OrderIDEdit.Text();
  f.KFEdit = form_.KFEdit.Text();
  f.BZColorEdit = form_.BZColorEdit.Text();
  return f;
}

// Filter, options and index stay with the table, so a close and open lists
// the same orders with their new marks and keeps the ticks.
void TSearOrderListLink::ReopenFHMQ() {
  if (!form_.FHMQ.Active()) return;
  form_.FHMQ.Close();
  form_.FHMQ.Open();
}

}  // namespace quillo
