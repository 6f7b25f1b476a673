#pragma once
// The data layer's conversion and field errors keep their English wording
// (callers and logs compare them); the person at the screen reads them in
// Chinese. Any other text comes back as it is.
#include <string>

namespace quillo {

std::string ChineseErrorText(const std::string& text);

}  // namespace quillo
