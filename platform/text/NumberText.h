#pragma once
// The platform's number text forms: decimal integers and the shortest float
// text (15 significant digits, exponent only for very large or small values).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/IntegerText.h"  // StrToInt and its family

namespace quillo {

std::string IntToStr(int64_t value);

// 15 significant digits, no trailing zeros: 0.1 -> "0.1", 1e20 -> "1E20",
// 0.00001 -> "1E-5"; the decimal separator of FormatSettings().
std::string FloatToStr(double value);

// Accepts the decimal separator of FormatSettings() and an exponent;
// EConvertError "'<text>' is not a valid floating point value" otherwise.
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

}  // namespace quillo
