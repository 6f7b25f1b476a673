#pragma once
// Blanks as the platform's Trim sees them: the space and every control
// character below it. One definition for every reader of typed or stored
// text (filters, numbers, INI lines, regular-expression options). Bytes of
// other characters, in UTF-8 and in GBK alike, are all above the space, so a
// byte-wise cut never splits a character.
#include <cstddef>
#include <string_view>

namespace quillo {

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text without its leading and trailing blanks.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Moves pos past the blanks at it.
inline void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

}  // namespace quillo
