#pragma once
// Field slots of a stored record and the date/time forms they hold. Date is an
// int32 day number with 0001-01-01 as day 1, Time an int32 count of
// milliseconds since midnight, DateTime a double of day number x 86 400 000 +
// milliseconds. Program-side date/times are TDateTime doubles: days since
// 1899-12-30 with the time of day as the fraction.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

using TDateTime = double;

constexpr int32_t kDateDelta = 693594;  // day number of 1899-12-30
constexpr int64_t kMSecsPerDay = 86400000;

int32_t DateTimeToStoredDate(TDateTime value);
TDateTime StoredDateToDateTime(int32_t dayNumber);
int32_t DateTimeToStoredTime(TDateTime value);
TDateTime StoredTimeToDateTime(int32_t msecs);
double DateTimeToStoredDateTime(TDateTime value);
TDateTime StoredDateTimeToDateTime(double msecs);

// String and FixedChar slots hold size + 1 bytes: the text cut to at most
// size bytes (never inside a double-byte character), then NUL bytes.
void PutStringSlot(uint8_t* slot, int32_t size, std::string_view gbkText);
std::string GetStringSlot(const uint8_t* slot, int32_t size);

}  // namespace quillo
