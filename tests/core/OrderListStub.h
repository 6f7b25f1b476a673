#pragma once
// The open order list as printing sees it: its FHMQ (a table the test
// opens on fhm), its batch counter and its statistics filter.
#include <memory>

#include "core/state/OrderListLink.h"
#include "dbengine/dataset/KelpTable.h"

namespace quillo::datamtest {

class OrderListStub : public TOrderListLink {
 public:
  std::unique_ptr<TKelpTable> rows;
  int batch = 0;
  int reopened = 0;
  TStatisticsFilter filter;
  TDataSet* FHMQ() override { return rows.get(); }
  int& PrintBatchNo() override { return batch; }
  TStatisticsFilter StatisticsFilter() const override { return filter; }
  void ReopenFHMQ() override { ++reopened; }
};

}  // namespace quillo::datamtest
