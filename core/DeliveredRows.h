#pragma once
// The rows delivered in the program's database: the program-wide values, the
// couriers the code recognises by name and the collection rules (from the rule
// files, core/RuleData.h). Templates and courier-assignment rules come with the
// features that use them.
#include <string>
#include <vector>

#include "core/RuleData.h"

namespace quillo {

struct DeliveredCourier {
  std::string name;
};

struct DeliveredRuleSet {
  int bh;
  int stepSet;
  std::string pageTest1;
  std::string pageTest2;
};

const std::vector<DeliveredCourier>& DeliveredCouriers();
// The rule-set rows as the maintenance page's restore button writes them back;
// the rule files deliver the same values.
const std::vector<DeliveredRuleSet>& DeliveredRuleSets();

// Database-layout version in the single `machine` row; the rule-data version
// beside it comes from the rule files.
inline constexpr const char* kDeliveredDBVer = "1.0";

// Appends the rows above and the rule rows to a freshly written "regulation.tdb".
void WriteDeliveredRows(const std::string& regulationPath, const std::string& password,
                        const TRuleData& rules);

}  // namespace quillo
