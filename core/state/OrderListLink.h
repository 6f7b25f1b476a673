#pragma once
// What the printing road and the after-print marking need of the open order
// list window: its order dataset FHMQ, its print-batch counter, and the
// values of its filter controls for the statistics sheet. The order list
// puts itself into TWindowRefs::OrderList while it is open.
#include <string>

#include "platform/text/DateTime.h"

namespace quillo {

class TDataSet;

// The order list's filter controls as the statistics variables print them.
struct TStatisticsFilter {
  TDateTime SDate = 0;
  TDateTime EDate = 0;
  std::string ZTTabCaption;  // caption of the current tab of ZTTab
  std::string KDGSBox;
  std::string OrderIDEdit;
  std::string KFEdit;
  std::string BZColorEdit;
};

class TOrderListLink {
 public:
  virtual ~TOrderListLink() = default;
  // The list's order dataset on fhm; null or closed when it shows none.
  virtual TDataSet* FHMQ() = 0;
  // Batch waybill jobs printed today (read from "PrintPC.ini" when the list opened).
  virtual int& PrintBatchNo() = 0;
  virtual TStatisticsFilter StatisticsFilter() const = 0;
  // Closes and reopens FHMQ so the list shows new marks.
  virtual void ReopenFHMQ() = 0;
  // Points the statistics sheet's dataset link (RMTJMQ) at the list's rows.
  virtual TDataSet* TJMQ() { return FHMQ(); }
};

}  // namespace quillo
