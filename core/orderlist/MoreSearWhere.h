#pragma once
// The multi-condition search's filter over fhm: one clause line per filled
// control, in a fixed order, each line ended by CR LF. Typed values are
// trimmed and escaped, so a quote in a value is searched for as a quote.
#include <string>

#include "platform/text/DateTime.h"

namespace quillo {

// What the multi-condition search's controls hold when OK is pressed.
struct TMoreSearValues {
  int OrderComBox = 0;  // 0 order time, 1 collection time, 2 payment time
  TDateTime SDate = 0;
  TDateTime EDate = 0;
  std::string OrderIDEdit, NameEdit, DWEdit, PhoneEdit, MobileEdit, AddressEdit, SPNameEdit;
  std::string CustMemoEdit, OrderMemoEdit, BZColorEdit;
  std::string DaSourceEdit, WebUserEdit, KFEdit, KDGSBox, KDDHEdit, SendTypeEdit, ZTBox;
  bool ACB1 = false, ACB2 = false;
  bool YDY1 = false, YDY2 = false, YFH1 = false, YFH2 = false;
  bool YTH1 = false, YTH2 = false, YSMS1 = false, YSMS2 = false;
};

// The filter text. A waybill field "a-b" is the range from the text before
// the first "-" to the text after it; a pair of state boxes gives a clause
// only when exactly one of them is checked.
std::string WhereText(const TMoreSearValues& values);

}  // namespace quillo
