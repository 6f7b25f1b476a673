#pragma once
// The three rule sets the maintenance page switches between two markups of the
// marketplace's detail pages (by BH: 2, 82 and 40): the restore button writes
// the delivered rows back, the repair button the rows for the upper-case markup
// of older browsers. The delivered rule files must carry the restored values;
// the delivered lint refuses them otherwise, so the two cannot part.
#include <string>
#include <vector>

#include "core/rules/RuleStep.h"

namespace quillo {

struct DeliveredRuleSet {
  int bh;
  int stepSet;
  std::string pageTest1;
  std::string pageTest2;
};

// The rows as delivered and as the restore button writes them back.
const std::vector<DeliveredRuleSet>& DeliveredRuleSets();
// The rows as the repair button writes them.
const std::vector<DeliveredRuleSet>& RepairedRuleSets();

// Empty when `row` is no switched set or carries the delivered values; else
// the reason.
std::string SwitchedSetProblem(const TRuleSetRow& row);

}  // namespace quillo
