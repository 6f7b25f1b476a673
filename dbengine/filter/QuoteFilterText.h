#pragma once
// Outside text (typed values, names from files) placed into a filter text must
// stay one text constant: these double every single quote. A search for typed
// text inside a field goes through LikeContains, which also escapes LIKE's '%'
// and '_'. The '*' of the partial compare has no escape; callers that need an
// exact match use "=" with foNoPartialCompare.
#include <string>
#include <string_view>

namespace quillo {

// The value as a filter text constant, quotes included: O'Brien -> 'O''Brien'.
std::string QuoteFilterText(std::string_view Value);

// The value with its quotes doubled, for callers that write the enclosing
// quotes themselves: "SName LIKE '%" + EscapeFilterText(v) + "%'".
std::string EscapeFilterText(std::string_view Value);

// The escape character of LikeContains, and Value with its LIKE wildcards
// and that character escaped: "100%" -> "100\%".
inline constexpr char kLikeEscape = '\\';
std::string EscapeLikeText(std::string_view Value);

// "Field holds Value as typed": Field LIKE '%...%' ESCAPE '\' with Value's
// quotes doubled and its '%', '_' and '\' escaped, so "100%" finds "100%"
// and not "1000". Field is the program's own field name.
std::string LikeContains(std::string_view Field, std::string_view Value);

}  // namespace quillo
