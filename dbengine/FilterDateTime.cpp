/*
 * Converts between calendar dates, times of day and millisecond stamps for the filter engine.
 * Dates map to day numbers with 0001-01-01 as day 1, by way of day counts from 1970-01-01; times
 * map to milliseconds since midnight. A stamp splits into its day and its time of day. Invalid
 * parts are rejected on encoding, and large inputs are clamped on decoding.
 */
#include "dbengine/FilterDateTime.h"

#include <algorithm>
#include <cmath>

namespace quillo::filterdates {
namespace {

// Days from 1970-01-01 of a civil date and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  // Years start in March, so the leap day falls last. 1970-01-01 counts in 1969, giving Era 4, Doy
  // 306 and Doe 135080, and 584388 + 135080 - 719468 is 0.
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t Yoe = Y - Era * 400;
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + Doe - 719468;
}

// Day number of 1970-01-01 in the count where 0001-01-01 is day 1.
constexpr int64_t UnixEpochDay = 719163;

// Stored values can be anything; keep the calendar arithmetic far from overflow.
constexpr int64_t DayLimit = 1000000000000LL;
// 4e15 stays under 2^53, so whole-millisecond stamps remain exact doubles after clamping.
constexpr double StampLimit = 4e15;

double ClampStamp(double Stamp) { return std::clamp(Stamp, -StampLimit, StampLimit); }

}  // namespace

int EncodeDayNumber(int Year, int Month, int Day) {
  // Any invalid part gives 0, including a day past the month's end such as February 30.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return 0;
  if (Day > quillo::DaysInMonth(Year, Month)) return 0;
  // 1970-01-01 gives 719163, and 0001-01-01 gives 1.
  return static_cast<int>(DaysFromCivil(Year, Month, Day) + UnixEpochDay);
}

TCivilDate DecodeDayNumber(int64_t DayNumber) {
  DayNumber = std::clamp(DayNumber, -DayLimit, DayLimit);
  // Decoding 719163 yields Z 719468, Era 4, Doe 135080, Yoe 369, Doy 306 and Mp 10, so month 1,
  // day 1 and year 369 + 1600 + 1 = 1970.
  const int64_t Z = DayNumber - UnixEpochDay + 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  const int64_t D = Doy - (153 * Mp + 2) / 5 + 1;
  const int64_t M = Mp < 10 ? Mp + 3 : Mp - 9;
  const int64_t Y = Yoe + Era * 400 + (M <= 2);
  return {static_cast<int>(Y), static_cast<int>(M), static_cast<int>(D)};
}

int EncodeTimeOfDay(int Hour, int Minute, int Second, int MSec) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      MSec < 0 || MSec > 999)
    return -1;
  // 1:02:03.004 gives 3723004; invalid parts give -1.
  return ((Hour * 60 + Minute) * 60 + Second) * 1000 + MSec;
}

int64_t StampDay(double Stamp) {
  // NaN gives day 0.
  if (std::isnan(Stamp)) return 0;
  Stamp = ClampStamp(Stamp);
  // Flooring rounds toward negative infinity, so a stamp of -1 lies in day -1, not day 0.
  return static_cast<int64_t>(std::floor(Stamp / static_cast<double>(MSecsPerDay)));
}

int64_t StampTimeOfDay(double Stamp) {
  if (std::isnan(Stamp)) return 0;
  Stamp = ClampStamp(Stamp);
  const double Day = std::floor(Stamp / static_cast<double>(MSecsPerDay));
  // The result lies in [0, MSecsPerDay): a stamp of -1 gives MSecsPerDay - 1.
  return static_cast<int64_t>(Stamp - Day * static_cast<double>(MSecsPerDay));
}

double StampOfDateTime(TDateTime Value) { return TimeStampToMSecs(DateTimeToTimeStamp(Value)); }

double NowStamp() { return StampOfDateTime(Now()); }

}  // namespace quillo::filterdates
