#pragma once
// Line-range codes of the collection rules and of the range-and-label items
// of the order-form filling. Lines are counted from 0; a code is known by
// containing its two letters (tested in the order FF, FL, LL, NN, MM, LC) and
// its numbers start at its third character; a number that does not read
// counts 0. For N lines:
//   FFn    0 .. n-1          the first n
//   FLn    0 .. N-n-1        all but the last n
//   LLn    N-n .. N-1        the last n
//   NNa:b  a-1 .. b-1        lines a to b counted from 1
//   MMa:b  a .. N-b-1        all but the first a and the last b
//   LCc:a  N-a-c+1 .. N-a-1  c-1 lines ending a lines before the end
//   other  0 .. 0            the first line
// A first line below 0 counts from 0; a range ending before it starts is empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct TLineRange {
  int64_t First = 0;
  int64_t Last = -1;
};

// The range of the code among lineCount lines; First is never below 0, and
// Last may lie past the end (those lines do not exist and are skipped).
TLineRange RangeCodeLines(std::string_view code, int64_t lineCount);

// The list as one text, trimmed as a whole and split into lines again: empty
// lines at the start and end drop out, the first and last lines lose their
// outer blanks.
std::vector<std::string> TrimmedLines(const std::vector<std::string>& list);

// The lines of the range in the trimmed list, each trimmed, joined with no separator.
std::string GetHBValue(std::string_view code, const std::vector<std::string>& list);

}  // namespace quillo
