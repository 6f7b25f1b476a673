#pragma once
// Deleting chosen lines from a rule step's list: the numbers of the lines that
// match a pattern, the deletion of lines by such numbers, and by a range code.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// The numbers of the lines that match the pattern (MatBool with the
// single-line flag), highest first, each followed by "#"; empty when none does.
std::string GetDelLine(const std::vector<std::string>& list, std::string_view pattern);

// Deletes the lines named by the numbers, in the order given. Each number before
// a "#" is read as an integer (-1 when it is not one) and deleted when it is a
// line of the list; text after the last "#" is ignored.
void DelListLine(std::vector<std::string>& list, std::string_view numbers);

// The list becomes its trimmed lines (TrimmedLines), then loses the lines of
// the range code (core/text/RangeCode.h), last to first; lines past the end are skipped.
void DelListLineFW(std::vector<std::string>& list, std::string_view code);

}  // namespace quillo
