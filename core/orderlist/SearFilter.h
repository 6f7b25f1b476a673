#pragma once
// The order list's filter over fhm: clause lines, each ended by CR LF, built
// from the values of the list's filter controls. Typed values are trimmed and
// escaped, so a quote in a value is searched for as a quote.
#include <string>
#include <string_view>

#include "platform/text/DateTime.h"

namespace quillo {

inline constexpr const char* kAllItems = "全部";

// What the filter controls hold when the query runs.
struct TSearFilterValues {
  int OrderComBox = 1;   // 0 order time, 1 collection time, 2 payment time
  TDateTime SDate = 0;   // start of the span's first day
  TDateTime EDate = 0;   // last second of its last day
  std::string KDGSBox;
  std::string NameEdit;
  std::string KDDHEdit;
  std::string OrderIDEdit;
  std::string PhoneEdit;
  std::string KFEdit;
  std::string BZColorEdit;
  std::string MemoEdit;
  std::string WEBUSERBox;
  int ZTTab = 0;
};

// The date clause alone, without brackets (the first query at show).
std::string OrderDateFilter(int orderComBox, TDateTime sDate, TDateTime eDate);

// The list's query. detailSearch: the candidate filter of the detail search,
// whose order-number clause looks at WEBUSER in place of SZT and which leaves
// out the shop-user clause.
std::string BuildSearFilter(const TSearFilterValues& values, bool detailSearch = false);

// The ticked orders of a list filter: filter + " AND SEL", or "SEL" alone.
std::string TickedOrderFilter(std::string_view listFilter);

}  // namespace quillo
