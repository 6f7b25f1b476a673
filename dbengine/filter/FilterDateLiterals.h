#pragma once
// Date and time literals of the filter language. The engine's own reader takes
// month/day/year dates and h[:m[:s[.ms]]] times with an optional AM/PM mark;
// two-digit years go through a 50-year century window around the current year,
// which the caller passes in. Texts it refuses may still be dates in the
// locale's form, read by the platform's conversions.
// Results: dates as day numbers, times as milliseconds of the day, date-times
// as milliseconds (see FilterDateTime.h).
#include <cstddef>
#include <string_view>

namespace quillo {

// Month "/" day "/" year, from Pos; Pos moves past what was read.
bool ParseDateMDY(std::string_view Text, size_t& Pos, int CurrentYear, int& DayNumber);

// [mark] hour [":" minute [":" second ["." msec]]] [mark] and trailing blanks,
// from Pos; Pos moves past what was read.
bool ParseTimeText(std::string_view Text, size_t& Pos, int& MSecs);

// The engine's readers; each must consume the whole text.
bool TryParseDate(std::string_view Text, int CurrentYear, int& DayNumber);
bool TryParseTime(std::string_view Text, int& MSecs);
bool TryParseDateTime(std::string_view Text, int CurrentYear, double& Stamp);

// The platform's conversions for the user's locale formats (the program sets
// "yyyy-mm-dd"), in the forms above.
bool TryLocaleTextToDate(std::string_view Text, int& DayNumber);
bool TryLocaleTextToTime(std::string_view Text, int& MSecs);
bool TryLocaleTextToDateTime(std::string_view Text, double& Stamp);

// A text that either the engine's date-time reader or the locale's accepts.
bool IsDateTimeLiteral(std::string_view Text, int CurrentYear);

}  // namespace quillo
