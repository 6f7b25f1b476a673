/*
 * Converts between calendar dates, clock times and the filter's day numbers and millisecond
 * stamps. Day numbers are DaysFromCivil results shifted by UnixEpochDay. Decoding a day and
 * splitting a stamp clamp their input first.
 */
#include "dbengine/filter/FilterDateTime.h"

#include <algorithm>
#include <cmath>

namespace quillo::filterdates {
namespace {

// Day number of 1970-01-01 in the count where 0001-01-01 is day 1.
constexpr int64_t UnixEpochDay = 719163;

// Stored values can be anything; keep the calendar arithmetic far from overflow.
constexpr int64_t DayLimit = 1000000000000LL;
// 4e15 ms is about 46 million days.
constexpr double StampLimit = 4e15;

double ClampStamp(double Stamp) { return std::clamp(Stamp, -StampLimit, StampLimit); }

}  // namespace

int EncodeDayNumber(int Year, int Month, int Day) {
  // 0 can mark failure because every valid date is day 1 or later.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return 0;
  if (Day > quillo::DaysInMonth(Year, Month)) return 0;
  return static_cast<int>(DaysFromCivil(Year, Month, Day) + UnixEpochDay);
}

TCivilDate DecodeDayNumber(int64_t DayNumber) {
  DayNumber = std::clamp(DayNumber, -DayLimit, DayLimit);
  int Y = 0, M = 0, D = 0;
  CivilFromDays(DayNumber - UnixEpochDay, Y, M, D);
  return {Y, M, D};
}

int EncodeTimeOfDay(int Hour, int Minute, int Second, int MSec) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      MSec < 0 || MSec > 999)
    return -1;
  // 13:45:30.250 gives ((13*60+45)*60+30)*1000+250 = 49 530 250.
  return ((Hour * 60 + Minute) * 60 + Second) * 1000 + MSec;
}

int64_t StampDay(double Stamp) {
  if (std::isnan(Stamp)) return 0;
  Stamp = ClampStamp(Stamp);
  return static_cast<int64_t>(std::floor(Stamp / static_cast<double>(MSecsPerDay)));
}

int64_t StampTimeOfDay(double Stamp) {
  if (std::isnan(Stamp)) return 0;
  Stamp = ClampStamp(Stamp);
  // Flooring keeps the time of day non-negative: a stamp of -1 lies in day -1 at 86 399 999 ms.
  const double Day = std::floor(Stamp / static_cast<double>(MSecsPerDay));
  return static_cast<int64_t>(Stamp - Day * static_cast<double>(MSecsPerDay));
}

double StampOfDateTime(TDateTime Value) { return TimeStampToMSecs(DateTimeToTimeStamp(Value)); }

double NowStamp() { return StampOfDateTime(Now()); }

}  // namespace quillo::filterdates
