#pragma once
// Outside text (a host name, an element id read from a page) placed into a
// pattern of the regular-expression functions matches only itself.
#include <string>
#include <string_view>

namespace quillo {

// Every character that means something to a pattern gets a backslash; "&"
// too, since "&&&" joins the alternatives of one pattern text.
std::string QuoteRegExMetaChars(std::string_view text);

}  // namespace quillo
