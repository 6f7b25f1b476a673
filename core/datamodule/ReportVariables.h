#pragma once
// The variables a template prints (the sender block, the receiver and order
// block, the statistics block), built from the main window's order form or
// from one order row. Pure: the printing road puts the list into a report's
// dictionary in this order (LoadReportVar).
#include <string>
#include <string_view>
#include <vector>

#include "core/state/MainFormState.h"
#include "core/state/OrderListLink.h"
#include "core/state/ProgramState.h"
#include "platform/data/Variant.h"

namespace quillo {

class TDataSet;

struct TReportVariable {
  bool isCategory = false;  // a category the following variables are listed under
  std::string name;
  Variant value;  // text, or a date value for the four date variables
};
using TReportVariables = std::vector<TReportVariable>;

inline constexpr const char* kStatisticsCategory = "统计信息";

// letter: "A" optional values follow the PNCB boxes, "B" all printed, "T"
// the statistics sheet (its block only while orderList is given); empty
// gives no variables, any other letter raises std::invalid_argument. row:
// the order row, or null for the main window's order form.
TReportVariables BuildReportVariables(const TMainFormState& main, const TProgramState& program, const TDataSet* row,
                                      std::string_view letter, const TOrderListLink* orderList);

// The row field's text when there is a row, else the control's text.
std::string FieldOrText(const TDataSet* row, std::string_view controlText, std::string_view fieldName);

// text unchanged when separator, trimmed of blanks and control characters,
// is empty; else its lines (trimmed; a break at the very end starts no
// line) joined with separator, none after the last.
std::string JoinLinesWith(std::string_view text, std::string_view separator);

// Province, city and district: the words before the first three blanks.
struct TAddressWords {
  std::string province, city, district;
};
TAddressWords SplitAddressWords(std::string_view address);

}  // namespace quillo
