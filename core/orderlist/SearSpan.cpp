/*
 * Works out each span tag's first and last day from today's date, and writes whole days into the
 * span pickers. The time of day is cut off with floor, and each end gets kLastSecond added.
 */
#include "core/orderlist/SearSpan.h"

#include <cmath>

namespace quillo {
namespace {

TDateTime DayOf(TDateTime value) { return std::floor(value); }
const TDateTime kLastSecond = EncodeTime(23, 59, 59, 0);

}  // namespace

TDateSpan GetCurSD(int tag, TDateTime today) {
  const TDateTime t = DayOf(today);
  int year = 0, month = 0, day = 0;
  DecodeDate(t, year, month, day);
  TDateTime first = t, last = t;
  switch (tag) {
    case 2: first = t - 1; break;
    case 9: first = t - 2; break;
    case 4: first = t - 6; break;
    case 3: {
      // DayOfWeek: 1 Sunday .. 7 Saturday; the week runs Monday to Sunday.
      const int fromMonday = (DayOfWeek(t) + 5) % 7;
      first = t - fromMonday;
      last = first + 6;
      break;
    }
    case 6: first = t - 29; break;
    case 5:
      first = EncodeDate(year, month, 1);
      last = EncodeDate(year, month, DaysInMonth(year, month));
      break;
    case 8: first = t - 364; break;
    case 7:
      first = EncodeDate(year, 1, 1);
      last = EncodeDate(year, 12, 31);
      break;
    default: break;
  }
  // Tag 1 or any unknown tag keeps first and last equal, which spans today from 00:00:00 to
  // 23:59:59.
  return {first, last + kLastSecond};
}

void SetSpanStart(TDateTimePickerState& picker, TDateTime day) { picker.SetDateTime(DayOf(day)); }
void SetSpanEnd(TDateTimePickerState& picker, TDateTime day) { picker.SetDateTime(DayOf(day) + kLastSecond); }

}  // namespace quillo
