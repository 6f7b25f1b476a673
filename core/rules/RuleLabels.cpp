/*
 * Judges the result labels of steps against fixed lists: the order form's single-value and
 * item-list labels, the order-head labels of kOrderTableLabels, and the written shape of range
 * codes. CheckLabelItem splits each item by its kind into range-code and label parts and returns
 * an empty string when all is well, else the reason; DeliveredLintHooks hands it, together with
 * SwitchedSetProblem, to the linter.
 */
#include "core/rules/RuleLabels.h"

#include <algorithm>
#include <array>

#include "core/rules/SwitchedRuleSets.h"

namespace quillo {
namespace {

// As SetValueMainForm and SetValueListMainForm tell them apart.
constexpr std::array<std::string_view, 30> kFormValueLabels = {
    "姓名;",   "单位;",     "目的地;",   "电话;",     "手机;",     "邮编;",     "重量;",     "体积;",
    "保价费;", "订单编号;", "快递单号;", "帐户名;",   "运送方式;", "付款日期;", "订单状态;", "客服名称;",
    "天猫收货;", "订单日期;", "昵称;",   "地址;",     "件数;",     "运费;",     "商品名称;", "客户备注;",
    "订单备注;", "商品属性;", "套餐;",   "快递公司;", "整单优惠;", "-整单优惠;",
};
constexpr std::array<std::string_view, 12> kFormListLabels = {
    "件数;", "商品名称;", "商品属性;", "套餐;",     "单价;",      "商品编码;",
    "快照编号;", "金额;", "优惠金额;", "-优惠金额;", "整单优惠;", "-整单优惠;",
};

// Compares whole byte strings, so a label matches only with its trailing ";", which the linter's
// items carry.
template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool IsWholeNumber(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string RangeCodeProblem(std::string_view code) {
  return IsWellFormedRangeCode(code) ? std::string()
                                     : "range code " + Quoted(code) + " is not FFn, FLn, LLn, NNa:b, MMa:b or LCc:a";
}

// Class A wants single values with an order-head label; any other class, or 0 when no set runs the
// step, is judged against the form's list labels in list mode and its value labels otherwise.
std::string LabelProblem(std::string_view label, bool listMode, char pageClass) {
  if (pageClass == 'A') {
    if (listMode) return "class-A sets hand over single values, not lists (option F or FD)";
    if (!OrderTableField(label)) {
      return "class-A sets may use only the labels an order-head record takes "
             "(姓名; 订单日期; 昵称; 目的地; 地址; 电话; 手机; 邮编;)";
    }
    return {};
  }
  if (listMode) return IsFormListLabel(label) ? std::string() : "not a label of the order form's item lists";
  return IsFormValueLabel(label) ? std::string() : "not a label of the order form";
}

// The code of an option-E item: the item without its ";" and its separator.
std::string_view DeleteRangeCode(std::string_view item) {
  if (!item.empty() && item.back() == ';') item.remove_suffix(1);
  if (item.empty()) return item;
  // Steps back from the last byte over UTF-8 continuation bytes to the first byte of the last
  // character, so a multi-byte separator is removed whole: "FF2,;" gives "FF2", and a three-byte
  // separator is cut at its first byte.
  std::size_t end = item.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(item[end]) & 0xC0) == 0x80) --end;
  return item.substr(0, end);
}

}  // namespace

bool IsFormValueLabel(std::string_view label) { return Holds(kFormValueLabels, label); }
bool IsFormListLabel(std::string_view label) { return Holds(kFormListLabels, label); }

const char* OrderTableField(std::string_view label) {
  for (const TOrderTableLabel& l : kOrderTableLabels) {
    if (l.label == label) return l.field;
  }
  return nullptr;
}

// "NN2:5" and "FF10" pass; "FF" is too short, and "NN2", "FF-1" and "XX1" fail, since the digits
// take no sign.
bool IsWellFormedRangeCode(std::string_view code) {
  if (code.size() < 3) return false;
  const std::string_view letters = code.substr(0, 2);
  const std::string_view numbers = code.substr(2);
  if (letters == "FF" || letters == "FL" || letters == "LL") return IsWholeNumber(numbers);
  if (letters == "NN" || letters == "MM" || letters == "LC") {
    const std::size_t colon = numbers.find(':');
    return colon != std::string_view::npos && IsWholeNumber(numbers.substr(0, colon)) &&
           IsWholeNumber(numbers.substr(colon + 1));
  }
  return false;
}

// A list item without "@" is a plain label; with one it splits at the first "@" into a range code
// and a label, and the label is judged only when the code is well formed. Outside class A, list
// mode refuses such items.
std::string CheckLabelItem(const TLabelItem& item) {
  switch (item.kind) {
    case TLabelItemKind::Label:
      return LabelProblem(item.text, item.listMode, item.pageClass);
    case TLabelItemKind::LabelListItem: {
      const std::size_t at = item.text.find('@');
      if (at == std::string_view::npos) return LabelProblem(item.text, item.listMode, item.pageClass);
      if (item.listMode && item.pageClass != 'A') return "a list-mode split takes plain labels, not range items";
      std::string problem = RangeCodeProblem(item.text.substr(0, at));
      return problem.empty() ? LabelProblem(item.text.substr(at + 1), item.listMode, item.pageClass) : problem;
    }
    case TLabelItemKind::DeleteRange:
      return RangeCodeProblem(DeleteRangeCode(item.text));
    case TLabelItemKind::RangeCode:
      return RangeCodeProblem(item.text);
  }
  return {};
}

// Either hook may be left unset elsewhere; the linter then skips it.
TRuleLintHooks DeliveredLintHooks() {
  TRuleLintHooks hooks;
  hooks.labelItem = CheckLabelItem;
  hooks.setRow = SwitchedSetProblem;
  return hooks;
}

}  // namespace quillo
