/*
 * Keeps a registry of the links that exist: each constructor appends its link and each destructor
 * erases it, so Find and Registered list only links not yet destroyed.
 */
#include "report/ReportDataSet.h"

#include <algorithm>

#include "platform/text/SameText.h"

namespace quillo {
namespace {

std::vector<TReportDataSet*>& Links() {
  static std::vector<TReportDataSet*> links;
  return links;
}

}  // namespace

TReportDataSet::TReportDataSet(std::string name, TDataSet* dataSet) : name_(std::move(name)), dataSet_(dataSet) {
  Links().push_back(this);
}

TReportDataSet::~TReportDataSet() { std::erase(Links(), this); }

const std::vector<TReportDataSet*>& TReportDataSet::Registered() { return Links(); }

TReportDataSet* TReportDataSet::Find(const std::string& name) {
  auto& links = Links();
  // Searches from the back, so among links with the same name the latest registered wins.
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    if (SameText((*it)->Name(), name)) return *it;
  return nullptr;
}

}  // namespace quillo
