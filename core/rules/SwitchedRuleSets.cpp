/*
 * Holds two fixed tables of rule-set values keyed by BH, plus a check of a `Regm` row against the
 * delivered table. Both tables are function-local statics, built on the first call and returned by
 * reference.
 */
#include "core/rules/SwitchedRuleSets.h"

namespace quillo {

// The same three BH values as RepairedRuleSets, but with step sets 80, 81 and 40. Each pattern
// also allows spaces, `&nbsp;`/`&#160;` and any non-heading tag between the heading tag and its
// text.
const std::vector<DeliveredRuleSet>& DeliveredRuleSets() {
  // The page tests of the delivered rows: the headings with any attributes,
  // in either letter case.
  static const std::vector<DeliveredRuleSet> sets = {
      {2, 80, R"(<(?i:h2)\b[^>]*>(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*订单信息(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*</(?i:h2)>\s*<(?i:div)\b[^>]*\bclass="?[^">]*\bbd\b)",
       R"(<(?i:h2)\b[^>]*>(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*收货和物流信息(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*</(?i:h2)>)"},
      {82, 81, R"(<(?i:h3)\b[^>]*>(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*订单信息(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*</(?i:h3)>)",
       R"(<(?i:h3)\b[^>]*>(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*订单状态(?:：|:|&#65306;))"},
      {40, 40, R"(我的阿里(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*</(?i:a)>)",
       R"(<(?i:h3)\b[^>]*>(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*买家信息(?:\s|&nbsp;|&#160;|<(?!/?(?i:h\d)\b)[^>]*>)*</(?i:h3)>)"},
  };
  return sets;
}

// Literal texts with upper-case tags instead of patterns, paired with step sets 1, 50 and 20.
const std::vector<DeliveredRuleSet>& RepairedRuleSets() {
  static const std::vector<DeliveredRuleSet> sets = {
      {2, 1, "<H2>订单信息</H2><DIV class=bd", "<H2>收货和物流信息</H2>"},
      {82, 50, "<H3>订单信息</H3>", "<H3>订单状态："},
      {40, 20, "我的阿里</A>", "<H3>买家信息</H3>"},
  };
  return sets;
}

// Only the first delivered entry with the row's BH decides; a row with any other BH yields an
// empty string. For example, BH 82 with ID 50 yields a message naming ID 81.
std::string SwitchedSetProblem(const TRuleSetRow& row) {
  for (const DeliveredRuleSet& s : DeliveredRuleSets()) {
    if (s.bh != row.BH) continue;
    // All three values must match exactly, comparing strings byte for byte.
    if (row.ID == s.stepSet && row.PageTjStr1 == s.pageTest1 && row.PageTjStr2 == s.pageTest2) return {};
    return "set " + std::to_string(s.bh) +
           " must carry the step set and page tests the maintenance page restores (core/rules/SwitchedRuleSets.cpp): ID " +
           std::to_string(s.stepSet) + ", PageTjStr1 " + s.pageTest1 + ", PageTjStr2 " + s.pageTest2;
  }
  return {};
}

}  // namespace quillo
