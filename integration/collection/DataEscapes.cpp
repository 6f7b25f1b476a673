#include "integration/collection/DataEscapes.h"

#include <charconv>

namespace quillo {
namespace {

// The four hex digits after "\u" at `at`, or -1.
long EscapeAt(const std::string& text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  unsigned value = 0;
  const char* digits = text.data() + at + 2;
  // The digits may be upper or lower case, and all four must be consumed.
  const auto [end, error] = std::from_chars(digits, digits + 4, value, 16);
  return error == std::errc() && end == digits + 4 ? static_cast<long>(value) : -1;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  // Callers pass only code points from 0x80 on, so there is no one-byte case. 0x5F20 (张) gives E5
  // BC A0.
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string DecodeDataEscapes(std::string text) {
  std::size_t at = text.find("\\u");
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (; at != std::string::npos; at = text.find("\\u", at)) {
    const long unit = EscapeAt(text, at);
    // -1 is below 0x80 too, so malformed escapes and ASCII escapes alike are skipped by two
    // characters and left in place.
    if (unit < 0x80) {  // not an escape, or one the rules decode
      at += 2;
      continue;
    }
    unsigned long cp = static_cast<unsigned long>(unit);
    std::size_t length = 6;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = EscapeAt(text, at + 6);
      if (low < 0xDC00 || low > 0xDFFF) {
        at += 6;
        continue;
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
      length = 12;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      at += 6;
      continue;
    }
    // copied marks the end of what has already been written to out; the text between it and the
    // escape goes over unchanged.
    out.append(text, copied, at - copied);
    AppendUtf8(out, cp);
    at += length;
    copied = at;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace quillo
