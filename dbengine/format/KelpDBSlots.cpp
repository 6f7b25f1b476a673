/*
 * Converts program TDateTime values to and from the stored Date, Time and DateTime slot forms
 * through a shared split into day number and millisecond of day, and fills or reads fixed text
 * slots.
 */
#include "dbengine/format/KelpDBSlots.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbengine/format/KelpDBFormat.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {
// Milliseconds since 0001-01-01 as (day number, time of day); negative
// TDateTimes keep the time of day positive, as the fraction's magnitude.
void Split(TDateTime value, int32_t& date, int32_t& time) {
  // Rounded to whole milliseconds; the division truncates toward zero, so -1.25 gives date 693593
  // and time 21600000, which Join turns back into -1.25.
  int64_t ms = std::llround(value * double(kMSecsPerDay));
  date = int32_t(kDateDelta + ms / kMSecsPerDay);
  time = int32_t(std::llabs(ms) % kMSecsPerDay);
}

TDateTime Join(int64_t date, int64_t time) {
  double days = double(date - kDateDelta);
  double fraction = double(time) / double(kMSecsPerDay);
  return days < 0 ? days - fraction : days + fraction;
}
}  // namespace

int32_t DateTimeToStoredDate(TDateTime value) {
  int32_t date, time;
  Split(value, date, time);
  return date;
}

TDateTime StoredDateToDateTime(int32_t dayNumber) { return Join(dayNumber, 0); }

int32_t DateTimeToStoredTime(TDateTime value) {
  int32_t date, time;
  Split(value, date, time);
  return time;
}

// A plain fraction of a day: 43200000 gives 0.5.
TDateTime StoredTimeToDateTime(int32_t msecs) { return double(msecs) / double(kMSecsPerDay); }

double DateTimeToStoredDateTime(TDateTime value) {
  int32_t date, time;
  Split(value, date, time);
  return double(date) * double(kMSecsPerDay) + double(time);
}

TDateTime StoredDateTimeToDateTime(double msecs) {
  int64_t total = std::llround(msecs);
  return Join(total / kMSecsPerDay, total % kMSecsPerDay);
}

void PutStringSlot(uint8_t* slot, int32_t size, std::string_view gbkText) {
  // Clears all size + 1 bytes first, so the slot's last byte is always NUL and short text is
  // padded with NULs.
  std::memset(slot, 0, std::size_t(size) + 1);
  std::size_t n = GbkBoundary(gbkText, std::size_t(size));
  std::memcpy(slot, gbkText.data(), n);
}

std::string GetStringSlot(const uint8_t* slot, int32_t size) {
  return ReadFixedText(slot, std::size_t(size) + 1);
}

}  // namespace quillo
