/*
 * Loads the rule folder named by QUILLO_RULES_FOLDER once, on the first call, with the delivered
 * lint hooks, and gives every caller that same data.
 */
#include "core/DeliveredRules.h"

#include "core/RuleLabels.h"
#include "core/RuleLint.h"

namespace quillo {

std::string DeliveredRulesFolder() { return QUILLO_RULES_FOLDER; }

const TRuleData& DeliveredRuleData() {
  static const TRuleData rules = LoadRuleFolder(DeliveredRulesFolder(), DeliveredLintHooks());
  return rules;
}

}  // namespace quillo
