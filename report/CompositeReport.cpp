/*
 * Prepares each report in order, appends its pages to the shared document, stamps the composite's
 * overlay flag on every page, and returns whether any page resulted.
 */
#include "report/CompositeReport.h"

namespace quillo {

void TCompositeReport::Clear() {
  reports_.clear();
  prepared_.Clear();
}

bool TCompositeReport::PrepareReport() {
  prepared_.Clear();
  for (TReport* report : reports_) {
    report->PrepareReport();
    prepared_.Append(std::move(report->PreparedPages()));  // the document holds them now
  }
  for (auto& page : prepared_.Pages()) page.overlayPrint = overlayPrint_;
  return !prepared_.Empty();
}

}  // namespace quillo
