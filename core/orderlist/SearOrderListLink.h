#pragma once
// The open order list as the printing road and the after-print marking see
// it (TOrderListLink over TSearFormState).
#include "core/state/OrderListLink.h"

namespace quillo {

class TSearFormState;

class TSearOrderListLink final : public TOrderListLink {
 public:
  explicit TSearOrderListLink(TSearFormState& form) : form_(form) {}
  TDataSet* FHMQ() override;
  int& PrintBatchNo() override;
  TStatisticsFilter StatisticsFilter() const override;
  void ReopenFHMQ() override;

 private:
  TSearFormState& form_;
};

}  // namespace quillo
