#pragma once
// The pattern options and the error of the regular-expression functions,
// shared by the functions (RegexFunctions.h) and the engine under them
// (RegexFunctionsEngine.h), so neither has to include the other to name them.
#include <stdexcept>

namespace quillo {

// Pattern options; a set of them is the bitwise or (TRegExOptions).
enum TRegExOption : unsigned {
  preCaseLess = 1,
  preMultiLine = 2,    // ^ and $ at line breaks
  preSingleLine = 4,   // . matches line breaks
  preExtended = 8,     // blanks and comments in the pattern ignored
  preAnchored = 16,
  preUnGreedy = 32,
};
using TRegExOptions = unsigned;

// Raised for a pattern that does not compile ("TPerlRegEx.Compile() - Error in
// regex at offset %d: %s"), for an empty alternative that is reached ("TPerlRegEx.
// Compile() - Please specify a regular expression in RegEx first"), and when a
// match gives up on a resource limit. The functions catch nothing.
class ERegExError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillo
