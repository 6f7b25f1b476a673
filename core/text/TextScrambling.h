#pragma once
// Scrambled storage of passwords and account values: a running value chained
// through the text from a random start byte, written as upper-case
// hexadecimal ("2 + 2n" digits for n bytes). Not encryption: it only keeps
// the values from being read at a glance in settings files and tables.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillo {

// Key roles used by the program.
inline constexpr std::string_view kCourierAccountKey = "938257";
inline constexpr std::string_view kSmsAccountKey = "415283";
inline constexpr std::string_view kPlugInClientKey = "529346";

// Returns the start value 0..255; the default draws from the system's random source.
using ScrambleRandom = std::function<std::uint8_t()>;

// Byte level: plain bytes -> hexadecimal text, and back. Unscramble returns
// empty for an empty, odd-length, two-digit or non-hexadecimal text.
std::string ScrambleBytes(std::string_view plain, std::string_view key,
                          const ScrambleRandom& random = {});
std::string UnscrambleBytes(std::string_view scrambled, std::string_view key);

// Text level: the program's UTF-8 text is scrambled as its GBK bytes, as the
// stored values are GBK. Empty in, empty out; failures give empty, never raise.
std::string EncryptText(std::string_view text, std::string_view key,
                        const ScrambleRandom& random = {});
std::string DecryptText(std::string_view text, std::string_view key);

}  // namespace quillo
