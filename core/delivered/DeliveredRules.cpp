/*
 * Loads the build's rule folder once, with the delivered lint hooks, into a static shared by every
 * later call.
 */
#include "core/delivered/DeliveredRules.h"

#include "core/rules/RuleLabels.h"
#include "core/rules/RuleLint.h"

namespace quillo {

std::string DeliveredRulesFolder() { return QUILLO_RULES_FOLDER; }

const TRuleData& DeliveredRuleData() {
  static const TRuleData rules = LoadRuleFolder(DeliveredRulesFolder(), DeliveredLintHooks());
  return rules;
}

}  // namespace quillo
