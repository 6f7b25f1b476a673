#pragma once
// The result labels a collection rule may hand its values to: those the order
// form takes (single values, item lists), the eight an order-head record takes
// (GetHtmlToDB), and the range codes of range-and-label items. The rule lint
// checks every label of the delivered rules against them.
#include <string>
#include <string_view>

#include "core/rules/RuleLint.h"

namespace quillo {

// A label of the order form's single values ("姓名;", "地址;", "天猫收货;", ...).
bool IsFormValueLabel(std::string_view label);
// A label of the order form's item lists ("商品名称;", "件数;", ...).
bool IsFormListLabel(std::string_view label);

// The eight labels an order-head record takes, and the `fhm` field each writes.
struct TOrderTableLabel {
  std::string_view label;
  const char* field;
};
inline constexpr TOrderTableLabel kOrderTableLabels[] = {
    {"姓名;", "SName"},  {"订单日期;", "SOrderDate"}, {"昵称;", "SDW"},   {"目的地;", "SMDD"},
    {"地址;", "SAddress"}, {"电话;", "SPhone"},        {"手机;", "SMobile"}, {"邮编;", "SCode"},
};
// The field of an order-head label; null for any other label.
const char* OrderTableField(std::string_view label);

// A range code written in full: FF, FL or LL and a whole number, or NN, MM or
// LC and two whole numbers joined by ":".
bool IsWellFormedRangeCode(std::string_view code);

// Judges a label item of the rules: class-A sets (plain texts, which both the
// order form and the order-head record collect) may use only the order-head
// labels, in value mode; other sets the form's labels of the step's mode.
std::string CheckLabelItem(const TLabelItem& item);

// The checks the delivered rules pass: every label item by CheckLabelItem.
TRuleLintHooks DeliveredLintHooks();

}  // namespace quillo
