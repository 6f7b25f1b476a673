#pragma once
// The date spans of the order list's span menu (and of the multi-condition
// search): by the menu item's Tag, the first and last day around today.
// The pickers keep 00:00:00 on the first day and 23:59:59 on the last.
#include "platform/text/DateTime.h"
#include "platform/controls/FormState.h"

namespace quillo {

struct TDateSpan {
  TDateTime SDate = 0;  // the first day at 00:00:00
  TDateTime EDate = 0;  // the last day at 23:59:59
};

// Tags 1-9 (1 today, 2 two days, 9 three days, 4 a week, 3 this week, 6 a
// month, 5 this month, 8 a year, 7 this year); another tag gives today.
TDateSpan GetCurSD(int tag, TDateTime today);

// The captions of the nine span items in menu order, with their Tags.
struct TSpanItem {
  int Tag;
  const char* Caption;
};
inline constexpr TSpanItem kSpanItems[] = {
    {1, "今          天"}, {2, "最  近  两  天"}, {9, "最  近  三  天"}, {4, "最  近  一  周"}, {3, "本          周"},
    {6, "最  近  一  月"}, {5, "本          月"}, {8, "最  近  一  年"}, {7, "本          年"},
};

// A new day into a span picker: the date part changes, the picker's fixed
// time of day (00:00:00 for the start, 23:59:59 for the end) stays.
void SetSpanStart(TDateTimePickerState& picker, TDateTime day);
void SetSpanEnd(TDateTimePickerState& picker, TDateTime day);

}  // namespace quillo
