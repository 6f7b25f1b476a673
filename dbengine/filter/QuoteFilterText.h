#pragma once
// Outside text (typed values, names from files) placed into a filter text must
// stay one text constant: these double every single quote. The language has no
// escape for LIKE's '%' and '_' or for the '*' of the partial compare; callers
// that need an exact match use "=" with foNoPartialCompare.
#include <string>
#include <string_view>

namespace quillo {

// The value as a filter text constant, quotes included: O'Brien -> 'O''Brien'.
std::string QuoteFilterText(std::string_view Value);

// The value with its quotes doubled, for callers that write the enclosing
// quotes themselves: "SName LIKE '%" + EscapeFilterText(v) + "%'".
std::string EscapeFilterText(std::string_view Value);

}  // namespace quillo
