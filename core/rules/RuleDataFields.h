#pragma once
// The text fields of the rule rows by name, in the order the rule text writes
// them; one table for reading, writing, checking and the database rows.
#include <array>
#include <string>

#include "core/rules/RuleStep.h"

namespace quillo::ruledata {

template <typename Row>
struct TextField {
  const char* name;
  std::string Row::*member;
};

// After "ID", which is a number.
inline constexpr std::array<TextField<TRuleSetRow>, 6> kSetTextFields = {{
    {"PageLei", &TRuleSetRow::PageLei},
    {"PageName", &TRuleSetRow::PageName},
    {"PageUrl", &TRuleSetRow::PageUrl},
    {"PageTjStr1", &TRuleSetRow::PageTjStr1},
    {"PageTjStr2", &TRuleSetRow::PageTjStr2},
    {"PageTjLei", &TRuleSetRow::PageTjLei},
}};

inline constexpr std::array<TextField<TRuleStep>, 6> kStepTextFields = {{
    {"RegExpOption", &TRuleStep::RegExpOption},
    {"RegExpStr", &TRuleStep::RegExpStr},
    {"RegExpRun", &TRuleStep::RegExpRun},
    {"RepStr", &TRuleStep::RepStr},
    {"ResultName", &TRuleStep::ResultName},
    {"VarNew", &TRuleStep::VarNew},
}};

}  // namespace quillo::ruledata
