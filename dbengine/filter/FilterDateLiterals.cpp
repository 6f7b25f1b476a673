/*
 * Reads date and time literals with small scanners that each skip leading blanks and move the
 * position only when they succeed, so a failed step leaves the caller's position as it was.
 * ParseDateMDY and ParseTimeText combine them and encode through filterdates. The Try entry points
 * require the whole text to be consumed, and the locale variants hand the text to the platform's
 * conversions instead. IsDateTimeLiteral accepts a text that either way reads.
 */
#include "dbengine/filter/FilterDateLiterals.h"

#include <cstdint>
#include <utility>

#include "dbengine/filter/FilterDateTime.h"
#include "platform/text/DateTime.h"
#include "platform/text/SameText.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

using filterdates::EncodeDayNumber;
using filterdates::EncodeTimeOfDay;

// ASCII digits only.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A run of 1..MaxDigits digits after optional blanks.
bool ScanNumber(std::string_view Text, size_t& Pos, int MaxDigits, int& Value, int& Digits) {
  size_t P = Pos;
  SkipBlanks(Text, P);
  Value = 0;
  Digits = 0;
  while (P < Text.size() && IsDigit(Text[P])) {
    // More than MaxDigits digits fails the number rather than stopping early. With at most 9
    // digits, Value stays below 1 000 000 000 and cannot overflow an int.
    if (++Digits > MaxDigits) return false;
    Value = Value * 10 + (Text[P] - '0');
    ++P;
  }
  if (Digits == 0) return false;
  Pos = P;
  return true;
}

bool ScanChar(std::string_view Text, size_t& Pos, char C) {
  size_t P = Pos;
  SkipBlanks(Text, P);
  if (P >= Text.size() || Text[P] != C) return false;
  Pos = P + 1;
  return true;
}

// Years written with one or two digits fall within 50 years of the current one.
int WindowYear(int Year, int Digits, int CurrentYear) {
  // Three or more digits are taken as written, so 0024 stays year 24.
  if (Digits > 2) return Year;
  const int Threshold = CurrentYear - 50;
  Year += (Threshold / 100) * 100;
  // With a current year of 2024 the threshold is 1974: 30 becomes 1930, then 2030 since it falls
  // below; 80 becomes 1980.
  if (Year < Threshold) Year += 100;
  return Year;
}


enum class TMark { None, AM, PM };

// The AM/PM marks: the locale's texts, then "AM" and "PM".
TMark ScanMark(std::string_view Text, size_t& Pos) {
  const TFormatSettings& Settings = FormatSettings();
  // Locale texts are tried before the fixed AM and PM, and the first match wins; an empty locale
  // text is skipped.
  const std::pair<std::string_view, TMark> Marks[] = {{Settings.TimeAMString, TMark::AM},
                                                      {Settings.TimePMString, TMark::PM},
                                                      {"AM", TMark::AM},
                                                      {"PM", TMark::PM}};
  size_t P = Pos;
  SkipBlanks(Text, P);
  for (const auto& [MarkText, Mark] : Marks) {
    if (!MarkText.empty() && SameText(Text.substr(P, MarkText.size()), MarkText)) {
      Pos = P + MarkText.size();
      return Mark;
    }
  }
  return TMark::None;
}

bool AtEnd(std::string_view Text, size_t Pos) {
  // Pos is a copy, so checking for the end moves nothing for the caller.
  SkipBlanks(Text, Pos);
  return Pos >= Text.size();
}

bool ReadTimeOnly(std::string_view Text, int& MSecs) {
  size_t Pos = 0;
  int Value;
  if (!ParseTimeText(Text, Pos, Value) || !AtEnd(Text, Pos)) return false;
  MSecs = Value;
  return true;
}

// A date followed by the end or by a time; otherwise a time alone.
bool ReadDateTime(std::string_view Text, int CurrentYear, double& Stamp) {
  size_t Pos = 0;
  int Day;
  // A date that parses but is followed by something other than the end or a time falls through to
  // reading the whole text as a time, starting again at 0.
  if (ParseDateMDY(Text, Pos, CurrentYear, Day)) {
    // 12/31/2024 alone gives its day number times MSecsPerDay; with 10:00 after it, 36 000 000
    // more.
    const double DayMs = static_cast<double>(Day) * static_cast<double>(MSecsPerDay);
    if (AtEnd(Text, Pos)) {
      Stamp = DayMs;
      return true;
    }
    int Time;
    if (ParseTimeText(Text, Pos, Time) && AtEnd(Text, Pos)) {
      Stamp = DayMs + Time;
      return true;
    }
  }
  int Time;
  if (!ReadTimeOnly(Text, Time)) return false;
  Stamp = Time;
  return true;
}

}  // namespace

bool ParseDateMDY(std::string_view Text, size_t& Pos, int CurrentYear, int& DayNumber) {
  size_t P = Pos;
  int Month, Day, Year, Digits;
  // Each part takes up to 4 digits; Digits ends holding the year's digit count, which decides the
  // century window.
  if (!ScanNumber(Text, P, 4, Month, Digits) || !ScanChar(Text, P, '/') ||
      !ScanNumber(Text, P, 4, Day, Digits) || !ScanChar(Text, P, '/') ||
      !ScanNumber(Text, P, 4, Year, Digits))
    return false;
  const int Number = EncodeDayNumber(WindowYear(Year, Digits, CurrentYear), Month, Day);
  // Impossible dates such as 2/30/2024 or month 13 make EncodeDayNumber return 0 and fail here,
  // leaving Pos unmoved.
  if (Number == 0) return false;
  DayNumber = Number;
  Pos = P;
  return true;
}

bool ParseTimeText(std::string_view Text, size_t& Pos, int& MSecs) {
  size_t P = Pos;
  // A mark may come first or last; a leading one skips the check for a trailing one.
  TMark Mark = ScanMark(Text, P);
  int Hour, Minute = 0, Second = 0, MSec = 0, Digits;
  if (!ScanNumber(Text, P, 9, Hour, Digits)) return false;
  if (ScanChar(Text, P, ':')) {
    if (!ScanNumber(Text, P, 9, Minute, Digits)) return false;
    if (ScanChar(Text, P, ':')) {
      if (!ScanNumber(Text, P, 9, Second, Digits)) return false;
      // The separator is the locale's decimal separator, and the digits after it are a count of
      // milliseconds: 1:02:03.250 gives 250.
      if (ScanChar(Text, P, FormatSettings().DecimalSeparator) && !ScanNumber(Text, P, 9, MSec, Digits))
        return false;
    }
  }
  if (Mark == TMark::None) Mark = ScanMark(Text, P);
  if (Mark != TMark::None) {
    // With a mark, the hour must be 1..12: 12 AM becomes 0, 12 PM stays 12, 7 PM becomes 19, and 0
    // PM fails.
    if (Hour < 1 || Hour > 12) return false;
    if (Hour == 12) Hour = 0;
    if (Mark == TMark::PM) Hour += 12;
  }
  SkipBlanks(Text, P);
  // Range checks are left to EncodeTimeOfDay, which returns -1 for a minute of 60 or for 1000
  // milliseconds.
  const int Value = EncodeTimeOfDay(Hour, Minute, Second, MSec);
  if (Value < 0) return false;
  MSecs = Value;
  Pos = P;
  return true;
}

bool TryParseDate(std::string_view Text, int CurrentYear, int& DayNumber) {
  size_t Pos = 0;
  int Number;
  if (!ParseDateMDY(Text, Pos, CurrentYear, Number) || !AtEnd(Text, Pos)) return false;
  DayNumber = Number;
  return true;
}

bool TryParseTime(std::string_view Text, int& MSecs) { return ReadTimeOnly(Text, MSecs); }

bool TryParseDateTime(std::string_view Text, int CurrentYear, double& Stamp) {
  return ReadDateTime(Text, CurrentYear, Stamp);
}

bool TryLocaleTextToDate(std::string_view Text, int& DayNumber) {
  TDateTime Value;
  TTimeStamp Stamp;
  // The locale's date form is read by the platform, and the day number is taken from the time
  // stamp's Date part.
  if (!TryStrToDate(Text, Value) || !TryDateTimeToTimeStamp(Value, Stamp)) return false;
  DayNumber = Stamp.Date;
  return true;
}

bool TryLocaleTextToTime(std::string_view Text, int& MSecs) {
  TDateTime Value;
  TTimeStamp Stamp;
  if (!TryStrToTime(Text, Value) || !TryDateTimeToTimeStamp(Value, Stamp)) return false;
  MSecs = Stamp.Time;
  return true;
}

bool TryLocaleTextToDateTime(std::string_view Text, double& Stamp) {
  TDateTime Value;
  TTimeStamp Parts;
  if (!TryStrToDateTime(Text, Value) || !TryDateTimeToTimeStamp(Value, Parts)) return false;
  Stamp = TimeStampToMSecs(Parts);
  return true;
}

bool IsDateTimeLiteral(std::string_view Text, int CurrentYear) {
  double Stamp;
  // The engine's reader is tried first, and the locale's only when it refuses.
  return TryParseDateTime(Text, CurrentYear, Stamp) || TryLocaleTextToDateTime(Text, Stamp);
}

}  // namespace quillo
