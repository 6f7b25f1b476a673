/*
 * Builds filter text constants from outside text by doubling quotes, and LIKE patterns that also
 * escape the wildcards.
 */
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

std::string EscapeLikeText(std::string_view Value) {
  std::string Pattern;
  Pattern.reserve(Value.size() + 4);
  for (char C : Value) {
    if (C == '%' || C == '_' || C == kLikeEscape) Pattern.push_back(kLikeEscape);
    Pattern.push_back(C);
  }
  return Pattern;
}

std::string LikeContains(std::string_view Field, std::string_view Value) {
  // For Field SName and Value O'5% this gives SName LIKE '%O''5\%%' ESCAPE '\'.
  return std::string(Field) + " LIKE '%" + EscapeFilterText(EscapeLikeText(Value)) + "%' ESCAPE '" + kLikeEscape + "'";
}

}  // namespace quillo
