/*
 * Builds the search filter text from the window's values, one clause per line ended by CR LF: the
 * date clause in brackets first, then an "AND" clause for each filled control, then the printed,
 * shipped, stocked and message state pairs. Free text goes through LikeContains, exact values
 * through EscapeFilterText, and an empty control adds nothing.
 */
#include "core/orderlist/MoreSearWhere.h"

#include "core/orderlist/SearFilter.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

// For values placed straight between quotes (KFNAME, SKDD), never passed to LikeContains, so each
// text is escaped once.
std::string Value(const std::string& control) { return EscapeFilterText(TrimBlanks(control)); }
// The control's text as typed (trimmed), for LikeContains, which escapes it.
std::string Typed(const std::string& control) { return std::string(TrimBlanks(control)); }

// "为空" / "不为空" / other text of the memo and flag combos.
std::string EmptyOrLike(const char* field, const std::string& v, bool bracketLike) {
  // Only these exact texts choose the empty tests; callers pass trimmed text, so " 为空 " counts as
  // well.
  if (v == "为空") return std::string("AND (") + field + " = '')";
  if (v == "不为空") return std::string("AND (") + field + " <> '')";
  const std::string like = LikeContains(field, v);
  return bracketLike ? "AND (" + like + ")" : "AND " + like;
}

// A pair of boxes: the clause when only the first is checked, its negation
// when only the second is.
const char* PairClause(bool first, bool second, const char* yes, const char* no) {
  if (first == second) return nullptr;
  return first ? yes : no;
}

}  // namespace

std::string WhereText(const TMoreSearValues& v) {
  std::string text;
  auto line = [&text](const std::string& clause) {
    text += clause;
    text += "\r\n";
  };
  auto like = [&line](const char* field, const std::string& control) {
    // Text of blanks only trims to empty and adds no clause.
    if (const std::string value = Typed(control); !value.empty()) line("AND (" + LikeContains(field, value) + ")");
  };

  // When OrderDateFilter gives nothing there is no date line.
  if (const std::string dates = OrderDateFilter(v.OrderComBox, v.SDate, v.EDate); !dates.empty())
    line("(" + dates + ")");
  like("SOrderID", v.OrderIDEdit);
  like("SName", v.NameEdit);
  like("SDW", v.DWEdit);
  like("SPhone", v.PhoneEdit);
  like("SMobile", v.MobileEdit);
  like("SAddress", v.AddressEdit);
  like("SSPName", v.SPNameEdit);
  if (const std::string m = Typed(v.CustMemoEdit); !m.empty()) line(EmptyOrLike("SCust", m, true));
  if (const std::string m = Typed(v.OrderMemoEdit); !m.empty()) line(EmptyOrLike("SOrderMemo", m, true));
  // The flag clause is the one written without brackets around its LIKE.
  if (const std::string c = Typed(v.BZColorEdit); !c.empty() && c != kAllItems) line(EmptyOrLike("BZCOLOR", c, false));
  like("DASOURCE", v.DaSourceEdit);
  like("WEBUSER", v.WebUserEdit);
  if (const std::string k = Value(v.KFEdit); !k.empty()) line("AND KFNAME='" + k + "'");

  const std::string courier = Value(v.KDGSBox);
  // A chosen courier wins over ACB1, which only adds the empty-courier test when the box is empty
  // or kAllItems.
  if (!courier.empty() && courier != kAllItems) {
    line("AND SKDD = '" + courier + "'");
  } else if (v.ACB1) {
    line("AND SKDD = ''");
  }
  // Split before escaping: a doubled quote holds no "-".
  const std::string waybill(TrimBlanks(v.KDDHEdit));
  if (const size_t dash = waybill.find('-'); dash != std::string::npos) {
    // Only the first "-" splits: "100-200" gives SKDDH >= '100' AND SKDDH<='200', a text
    // comparison; "-200" gives a lower bound of ''.
    line("AND (SKDDH >= '" + EscapeFilterText(waybill.substr(0, dash)) + "' AND SKDDH<='" +
         EscapeFilterText(waybill.substr(dash + 1)) + "')");
  } else if (!waybill.empty()) {
    line("AND " + LikeContains("SKDDH", waybill));
  } else if (courier.empty() && v.ACB2) {
    line("AND SKDDH = ''");
  }
  if (const std::string s = Typed(v.SendTypeEdit); !s.empty()) line("AND " + LikeContains("SSendType", s));
  if (const std::string z = Typed(v.ZTBox); !z.empty()) line("AND " + LikeContains("SZT", z));

  for (const char* pair : {PairClause(v.YDY1, v.YDY2, "AND YDY", "AND NOT YDY"),
                           PairClause(v.YFH1, v.YFH2, "AND YFH", "AND NOT YFH"),
                           PairClause(v.YTH1, v.YTH2, "AND STOPFH", "AND NOT STOPFH"),
                           PairClause(v.YSMS1, v.YSMS2, "AND YSMS", "AND NOT YSMS")})
    if (pair) line(pair);
  return text;
}

}  // namespace quillo
