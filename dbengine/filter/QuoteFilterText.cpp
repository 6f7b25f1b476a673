#include "dbengine/filter/QuoteFilterText.h"

namespace quillo {

std::string EscapeFilterText(std::string_view Value) {
  std::string Result;
  Result.reserve(Value.size() + 2);
  for (char C : Value) {
    Result.push_back(C);
    if (C == '\'') Result.push_back('\'');
  }
  return Result;
}

std::string QuoteFilterText(std::string_view Value) { return "'" + EscapeFilterText(Value) + "'"; }

}  // namespace quillo
