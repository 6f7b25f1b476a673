#pragma once
// The detail search's clauses over fhd: product code, name and attribute as
// typed (not trimmed, but escaped) and a quantity comparison. The quantity
// is read as a number; a text that is none gives no quantity clause, as an
// empty one does.
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

struct TSearSubValues {
  std::string SPBMEdit, SPNameEdit, SPATTEdit;
  std::string CBox;    // "", "大于", "等于", "小于", "不等于"
  std::string SLEdit;  // the quantity as typed
};

// The typed quantity as a number text for a filter ("2", "-1.5"); none when
// the text is no plain decimal number.
std::optional<std::string> QuantityNumber(std::string_view typed);

// The clauses, each led by " AND "; empty when no control gives one.
std::string DetailClauses(const TSearSubValues& values);

}  // namespace quillo
