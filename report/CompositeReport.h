#pragma once
// TCompositeReport: several reports printed as one document (a batch of
// waybills, one report per order). Preparing lays out each report in turn;
// each keeps its own page numbers (PAGE# and TOTALPAGES restart per report),
// while the page events count the document's pages from 0. The composite's
// overlay flag applies to all its pages.
#include <vector>

#include "report/Report.h"

namespace quillo {

class TCompositeReport : public TReportBase {
 public:
  // Forgets the reports (they belong to the caller) and the prepared pages.
  void Clear();
  void AddReport(TReport* report) { reports_.push_back(report); }
  const std::vector<TReport*>& Reports() const { return reports_; }

  bool PrepareReport() override;

 private:
  std::vector<TReport*> reports_;
};

}  // namespace quillo
