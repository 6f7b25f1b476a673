#pragma once
// Integers read from text the way the platform's StrToInt family does:
// leading blanks, an optional sign, decimal digits or hexadecimal after "$",
// "x" or "0x"; nothing may follow the digits. Hexadecimal may use the full
// unsigned width and wraps into the signed range ("$FFFFFFFF" is -1).
#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);

// Raise EConvertError ("'x' is not a valid integer value") on failure.
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

}  // namespace quillo
