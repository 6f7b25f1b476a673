/*
 * Turns the detail-search values into filter clauses over fhd lines. Each non-empty text control
 * adds a LikeContains clause on its field. The quantity adds a comparison on SL only when a known
 * comparison is chosen and the typed text reads as a plain decimal. QuantityNumber rewrites the
 * typed quantity so that the clause holds a number text the filter can read.
 */
#include "core/orderlist/SearSubFilter.h"

#include <charconv>
#include <cmath>

#include "dbengine/filter/QuoteFilterText.h"

namespace quillo {
namespace {

// Maps the combo's choice to a filter operator. The empty choice or any other text gives nullptr,
// which DetailClauses takes as "no quantity clause".
const char* Comparison(std::string_view choice) {
  if (choice == "大于") return ">";
  if (choice == "等于") return "=";
  if (choice == "小于") return "<";
  if (choice == "不等于") return "<>";
  return nullptr;
}

bool PlainDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  return true;
}

}  // namespace

std::optional<std::string> QuantityNumber(std::string_view typed) {
  std::string_view text = typed;
  // Only a leading "+" is dropped, so "+2" gives "2". "1e3" fails PlainDecimal, and "1.2.3" or "-"
  // fail the parse, so each of them gives none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Digits, one point and a leading minus only: no exponent, no "inf".
  if (!PlainDecimal(text)) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  char out[64];
  // The parsed value is written back in its shortest fixed form, so "002.50" becomes "2.5".
  const auto written = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::nullopt;
  return std::string(out, written.ptr);
}

std::string DetailClauses(const TSearSubValues& v) {
  std::string clauses;
  auto like = [&clauses](const char* field, const std::string& typed) {
    if (!typed.empty()) clauses += " AND " + LikeContains(field, typed);
  };
  like("SPBM", v.SPBMEdit);
  like("HWName", v.SPNameEdit);
  like("SPATT", v.SPATTEdit);
  if (const char* op = Comparison(v.CBox))
    if (const std::optional<std::string> n = QuantityNumber(v.SLEdit)) clauses += std::string(" AND SL") + op + *n;
  return clauses;
}

}  // namespace quillo
