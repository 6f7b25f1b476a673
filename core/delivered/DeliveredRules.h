#pragma once
// The rule data delivered in "regulation.tdb": the rule files of the source
// tree's resources/rules, read and checked.
#include <string>

#include "core/rules/RuleData.h"

namespace quillo {

// The folder of the rule files the build delivers.
std::string DeliveredRulesFolder();

// The delivered rule data, read and checked once; raises ERuleDataError listing
// every problem when the files are faulty.
const TRuleData& DeliveredRuleData();

}  // namespace quillo
