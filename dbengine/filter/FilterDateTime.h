#pragma once
// Dates and times in the forms the filter language holds them: a date is a day
// number counting 0001-01-01 as day 1, a time is milliseconds of the day, a
// date-time is day number x 86 400 000 + milliseconds of the day (a double, as
// records store it).
#include <cstdint>

#include "platform/text/DateTime.h"

namespace quillo::filterdates {

// Day number of a proleptic Gregorian date, or 0 when the date is not valid
// (years 1..9999).
int EncodeDayNumber(int Year, int Month, int Day);

struct TCivilDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

// Calendar date of a day number (day 1 = 0001-01-01).
TCivilDate DecodeDayNumber(int64_t DayNumber);

// Milliseconds of the day, or -1 when the parts do not make a valid time.
int EncodeTimeOfDay(int Hour, int Minute, int Second, int MSec);

// Day and milliseconds of a date-time value (floor division, so a value before
// day 0 still splits into a day and a time of day). Values far outside the
// calendar are clamped first, NaN counts as 0.
int64_t StampDay(double Stamp);
int64_t StampTimeOfDay(double Stamp);

// A platform date-time value (TDateTime) as a date-time value of the filter.
double StampOfDateTime(TDateTime Value);

// The platform clock's moment (Now(), frozen by tests) as a date-time value.
double NowStamp();

}  // namespace quillo::filterdates
