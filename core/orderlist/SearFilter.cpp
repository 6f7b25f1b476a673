/*
 * Builds the text filter over fhm from the filter controls' values, one clause per CR LF line.
 * Values compared for equality by hand are trimmed and escaped by Value and quoted in place.
 * Contains-searches pass the trimmed text to LikeContains, and the order-number equality goes
 * through QuoteFilterText. The status tab adds its own clause last.
 */
#include "core/orderlist/SearFilter.h"

#include "dbengine/filter/QuoteFilterText.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

constexpr const char* kLineEnd = "\r\n";

// For values that are placed between quotes written here.
std::string Value(const std::string& control) { return EscapeFilterText(TrimBlanks(control)); }
// The control's text as typed (trimmed), for LikeContains, which escapes it.
std::string Typed(const std::string& control) { return std::string(TrimBlanks(control)); }

// Stamp keeps the time of day for order and payment times. Day drops it because SJJDate is
// compared as a day string. Both ends of each span are inclusive.
std::string Stamp(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", value); }
std::string Day(TDateTime value) { return FormatDateTime("yyyy-mm-dd", value); }

// Clauses of the status tabs, by tab index.
const char* TabClause(int tab) {
  // Tab 0 and any unknown index add nothing. Tab 7 exists only when FormCreate appends the extra
  // tab.
  switch (tab) {
    case 1: return "AND NOT YDY AND NOT YFH AND NOT STOPFH";
    case 2: return "AND YDY AND NOT STOPFH";
    case 3: return "AND NOT YFH AND NOT STOPFH";
    case 4: return "AND YFH AND NOT STOPFH";
    case 5: return "AND STOPFH";
    case 6: return "AND NOT STOPFH";
    case 7: return "AND ALLMXHave AND NOT YDY AND NOT YFH";
    default: return nullptr;
  }
}

}  // namespace

std::string OrderDateFilter(int orderComBox, TDateTime sDate, TDateTime eDate) {
  switch (orderComBox) {
    case 0: return "SOrderDate>='" + Stamp(sDate) + "' AND SOrderDate<='" + Stamp(eDate) + "'";
    case 1: return "SJJDate>='" + Day(sDate) + "' AND SJJDate<='" + Day(eDate) + "'";
    case 2: return "SFKDate>='" + Stamp(sDate) + "' AND SFKDate<='" + Stamp(eDate) + "'";
    // An unknown box index leaves the date clause out entirely.
    default: return {};
  }
}

std::string BuildSearFilter(const TSearFilterValues& v, bool detailSearch) {
  std::string text;
  auto line = [&text](const std::string& clause) { text += clause + kLineEnd; };

  if (const std::string dates = OrderDateFilter(v.OrderComBox, v.SDate, v.EDate); !dates.empty())
    line("(" + dates + ")");
  if (const std::string k = Value(v.KDGSBox); !k.empty() && k != kAllItems) line("AND SKDD = '" + k + "'");
  if (const std::string n = Typed(v.NameEdit); !n.empty())
    line("AND (" + LikeContains("SName", n) + " OR " + LikeContains("SDW", n) + ")");
  if (const std::string d = Typed(v.KDDHEdit); !d.empty()) line("AND " + LikeContains("SKDDH", d));
  if (const std::string o = Typed(v.OrderIDEdit); !o.empty()) {
    // The order-number box also matches DASOURCE exactly, and WEBUSER in the detail search or SZT
    // otherwise.
    line("AND (" + LikeContains("SOrderID", o) + " OR DASOURCE=" + QuoteFilterText(o) + " OR " +
         (detailSearch ? "WEBUSER" : "SZT") + "=" + QuoteFilterText(o) + ")");
  }
  if (const std::string p = Typed(v.PhoneEdit); !p.empty()) {
    line("AND (" + LikeContains("SPhone", p) + " OR " + LikeContains("SMobile", p) + " OR " +
         LikeContains("SAddress", p) + ")");
  }
  if (const std::string k = Value(v.KFEdit); !k.empty()) line("AND KFNAME='" + k + "'");
  // Two fixed items of the colour box map to the empty and non-empty tests. Empty text or
  // kAllItems adds nothing, and any other text is a contains-search.
  if (const std::string c = Typed(v.BZColorEdit); c == "为空") {
    line("AND (BZCOLOR = '')");
  } else if (c == "不为空") {
    line("AND (BZCOLOR <> '')");
  } else if (!c.empty() && c != kAllItems) {
    line("AND " + LikeContains("BZCOLOR", c));
  }
  if (const std::string m = Typed(v.MemoEdit); !m.empty())
    line("AND (" + LikeContains("SCust", m) + " OR " + LikeContains("SOrderMemo", m) + ")");
  // The list's shop-user box always holds a choice; an empty one means "全部" too.
  if (const std::string w = Value(v.WEBUSERBox); !detailSearch && !w.empty() && w != kAllItems)
    line("AND (WEBUSER = '" + w + "')");
  if (const char* tab = TabClause(v.ZTTab)) line(tab);
  return text;
}

std::string TickedOrderFilter(std::string_view listFilter) {
  // With no list filter the ticked orders are just SEL. Otherwise SEL is appended to the list's
  // clauses.
  if (listFilter.empty()) return "SEL";
  return std::string(listFilter) + " AND SEL";
}

}  // namespace quillo
