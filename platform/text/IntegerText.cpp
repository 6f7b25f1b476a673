/*
 * Parses 32- and 64-bit integers through one ParseInteger. It builds an unsigned magnitude with an
 * overflow check on every digit, then narrows the two's-complement bit pattern to the target
 * width. The Try, Def and raising variants differ only in what they do on failure. On failure the
 * out value is left untouched.
 */
#include "platform/text/IntegerText.h"

#include "platform/text/ConvertError.h"

namespace quillo {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses into an unsigned magnitude no larger than the limit for its base;
// bits is the width of the target type.
bool ParseInteger(std::string_view s, int bits, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  const std::uint64_t unsignedMax =
      bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
  const std::uint64_t signedMax = unsignedMax >> 1;
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    int digit = hex ? HexValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (digit < 0) return false;
    const unsigned base = hex ? 16 : 10;
    // Decimal allows one more when the number is negative, so "-2147483648" parses at 32 bits. Hex
    // allows the full unsigned width and the sign still applies, so "-$FFFFFFFF" negates
    // 4294967295 and narrows to 1.
    const std::uint64_t limit = hex ? unsignedMax : signedMax + (negative ? 1 : 0);
    // Tests magnitude * base + digit <= limit without overflowing. For "2147483648" at 32 bits,
    // 214748364 exceeds (2147483647 - 8) / 10 = 214748363, so the parse fails.
    if (magnitude > (limit - static_cast<unsigned>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }
  // Hexadecimal above the signed maximum wraps, as the platform's does.
  std::uint64_t bitsValue = negative ? (~magnitude + 1) : magnitude;
  if (bits == 32) {
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitsValue));
  } else {
    out = static_cast<std::int64_t>(bitsValue);
  }
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!ParseInteger(text, 32, v)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  return ParseInteger(text, 64, value);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
  std::int64_t v = 0;
  return TryStrToInt64(text, v) ? v : fallback;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t v = 0;
  // RaiseInvalidInteger receives the whole original text, leading blanks included.
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(std::string(text));
  return v;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(std::string(text));
  return v;
}

}  // namespace quillo
