/*
 * Copies the text with a backslash before each byte of the listed set; other bytes, including all
 * bytes of multi-byte UTF-8 characters, pass unchanged.
 */
#include "core/text/RegexQuote.h"

namespace quillo {

std::string QuoteRegExMetaChars(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() * 2);
  for (char ch : text) {
    switch (ch) {
      case '\\': case '^': case '$': case '.': case '|': case '?': case '*': case '+':
      case '(': case ')': case '[': case ']': case '{': case '}': case '&': case '#':
      case '/': case '-':
        quoted += '\\';
        [[fallthrough]];
      default:
        quoted += ch;
    }
  }
  return quoted;
}

}  // namespace quillo
