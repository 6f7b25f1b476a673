#pragma once
// Small text operations the data module's form filling uses.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Without the control characters and blanks (bytes up to " ") at both ends.
std::string Trim(std::string_view text);
// Every occurrence of what removed.
std::string RemoveAll(std::string_view text, std::string_view what);
// The text read as a float, 0 when it is not one.
double NumberOf(std::string_view text);
// At most maxBytes bytes of the text in GBK, cut at a character boundary.
std::string CutToGbkBytes(std::string_view text, size_t maxBytes);

}  // namespace quillo
