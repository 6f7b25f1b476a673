/*
 * Stores variables in the order they are set, each under the category that AddCategory made
 * current when the variable was first added.
 */
#include "report/ReportDictionary.h"

#include <algorithm>

namespace quillo {

void TReportDictionary::AddCategory(const std::string& category) {
  if (std::find(categories_.begin(), categories_.end(), category) == categories_.end())
    categories_.push_back(category);
  // A category already listed becomes current again without being listed twice.
  current_ = category;
}

void TReportDictionary::SetVariable(const std::string& name, const Variant& value) {
  for (auto& e : entries_) {
    if (e.name == name) {
      // An existing variable keeps its first category; only its value changes.
      e.value = value;
      return;
    }
  }
  entries_.push_back({current_, name, value});
}

void TReportDictionary::Clear() {
  entries_.clear();
  categories_.clear();
  current_.clear();
}

const Variant* TReportDictionary::Find(const std::string& name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e.value;
  return nullptr;
}

}  // namespace quillo
