#pragma once
// The rows delivered in the program's database: the program-wide values, the
// couriers the code recognises by name and the rule-set rows the maintenance
// page switches. Collection rules, templates and courier-assignment rules
// come with the features that use them.
#include <string>
#include <vector>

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
const std::vector<DeliveredRuleSet>& DeliveredRuleSets();

// Versions in the single `machine` row.
inline constexpr const char* kDeliveredDBVer = "1.0";
inline constexpr const char* kDeliveredDataVer = "1";

// Appends the rows above to a freshly written "regulation.tdb".
void WriteDeliveredRows(const std::string& regulationPath, const std::string& password);

}  // namespace quillo
