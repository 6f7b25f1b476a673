#pragma once
// The variables a report prints: named values set by the program before it
// prepares the report (text or date values), in categories the designer
// lists them under. Values are data: a value holding "[x]" prints as it is.
#include <string>
#include <vector>

#include "platform/data/Variant.h"

namespace quillo {

class TReportDictionary {
 public:
  struct Entry {
    std::string category;
    std::string name;
    Variant value;
  };

  // Variables appended after this call are listed under category.
  void AddCategory(const std::string& category);
  // Replaces the value of a variable of that name, or appends a new one.
  void SetVariable(const std::string& name, const Variant& value);
  void Clear();

  // nullptr when there is no variable of that name (exact match).
  const Variant* Find(const std::string& name) const;
  const std::vector<Entry>& Variables() const { return entries_; }
  const std::vector<std::string>& Categories() const { return categories_; }

 private:
  std::vector<Entry> entries_;
  std::vector<std::string> categories_;
  std::string current_;
};

}  // namespace quillo
