#pragma once
// TDateTime: days since 1899-12-30 as a double, the time of day in the
// fraction (for days before 1899-12-30 the fraction still counts forward:
// -1.25 is 1899-12-29 06:00). TTimeStamp is the form the table engine stores:
// a day number counting 0001-01-01 as day 1 and milliseconds since midnight.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillo {

using TDateTime = double;

inline constexpr int32_t DateDelta = 693594;          // time-stamp day of 1899-12-30
inline constexpr int64_t MSecsPerDay = 86400000;
inline constexpr int32_t MaxDateTimeStampDay = 3652059;  // 9999-12-31

struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day 1 = 0001-01-01
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError when invalid
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday

// Fails for values that are not finite or lie outside 0001-01-01..9999-12-31.
bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp& result);
TTimeStamp DateTimeToTimeStamp(TDateTime value);  // EConvertError when invalid
// Fails for a day below 1 or beyond 9999-12-31, or a time outside one day.
bool TryTimeStampToDateTime(const TTimeStamp& stamp, TDateTime& result);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
double TimeStampToMSecs(const TTimeStamp& stamp);  // day × 86 400 000 + ms

// Times and date-times in milliseconds compare as the database's expressions
// compare them: less than a second apart they are equal; otherwise -1 or 1.
constexpr double kTimeTolerance = 1000;
int CompareTimes(double leftMSecs, double rightMSecs);
bool TryMSecsToTimeStamp(double msecs, TTimeStamp& result);

// Process-wide text forms. The defaults are the ones the program sets at
// start: "-" dates in year-month-day order.
struct TFormatSettings {
  char DateSeparator = '-';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  std::string ShortDateFormat = "yyyy-mm-dd";
  std::string LongDateFormat = "yyyy-mm-dd";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  int TwoDigitYearCenturyWindow = 50;
};
TFormatSettings& FormatSettings();

// Format letters (case-insensitive): y yy yyyy, m mm (minutes right after an
// hour), mmm mmmm, d dd ddd dddd, ddddd (short date), h hh, n nn, s ss, z zzz,
// t (short time), tt (long time), c (date, then time unless midnight),
// am/pm, ampm, "/" and ":" (the separators), '...' and "..." literal text.
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// Dates in the order of ShortDateFormat with DateSeparator (two-digit years
// by the century window, a missing year is this year); times h:n[:s[.z]] with
// an optional AM/PM mark; date-times are a date, then optionally a time.
bool TryStrToDate(std::string_view text, TDateTime& result);
bool TryStrToTime(std::string_view text, TDateTime& result);
bool TryStrToDateTime(std::string_view text, TDateTime& result);
TDateTime StrToDate(std::string_view text);  // EConvertError "'x' is not a valid date"
TDateTime StrToTime(std::string_view text);  // "... is not a valid time"
TDateTime StrToDateTime(std::string_view text);  // "... is not a valid date and time"

// The clock. Tests freeze it with ScopedClock; otherwise it is the local time.
using TClock = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();  // today at midnight
TDateTime Time();  // the time of day alone
void SetClock(TClock clock);  // an empty clock restores the system clock

class ScopedClock {
 public:
  explicit ScopedClock(TDateTime frozen);
  explicit ScopedClock(TClock clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  TClock previous_;
};

}  // namespace quillo
