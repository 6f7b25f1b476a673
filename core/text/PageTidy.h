#pragma once
// Tidying of a page capture before any collection pattern sees it: the blanks
// around every line are removed and the lines joined end to end, so that every
// rule pattern is written for one-line text.
#include <string>
#include <string_view>

namespace quillo {

// The tidied text, in one linear pass. It equals ZLHTMLStrThreePasses for
// every UTF-8 text, and for stray bytes inside one.
std::string ZLHTMLStr(std::string_view text, bool removeTabs);

// The definition of the tidying as three replace-all passes (multi-line, each
// on the trimmed result of the one before): "(^[\s]*)|([\s]*$)" removed, then
// every line feed, then, with removeTabs, every tab. Kept as the reference for
// tests and benchmarks.
std::string ZLHTMLStrThreePasses(std::string_view text, bool removeTabs);

}  // namespace quillo
