#pragma once
// Pages carry some of their values in script data, where a character beyond
// ASCII may be written as a JSON escape ("\u5f20" for 张). No replacement
// pattern can compute a character from its number, so the collection turns
// these escapes into the characters before the rules run. ASCII escapes
// ("\u003c", "\u0026", "\"") stay: the rules turn them back themselves, and
// decoding them here could close a string or open a tag early.
#include <string>

namespace quillo {

// The text with every "\uXXXX" of a code point from U+0080 on (a surrogate
// pair as one character) written in UTF-8. A lone surrogate stays escaped.
std::string DecodeDataEscapes(std::string text);

}  // namespace quillo
