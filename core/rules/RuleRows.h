#pragma once
// The rule data in a database: rows of `Regm` and `Regd`, and the rule-data
// version in `machine.DataVer`.
#include <string>

#include "core/rules/RuleData.h"

namespace quillo {

class TDataSet;

// Appends every set to `Regm` and every step to `Regd` (its BH from its place
// in the source). The version is written with the `machine` row.
void WriteRuleRows(const TRuleData& rules, const std::string& databasePath,
                   const std::string& password);

// The rule rows of a database as rule data: the sets in `BH` order, the steps
// grouped by `ID` in `ID` then `BH` order and named by their position, and the
// version from the first `machine` row (empty when there is none).
TRuleData ReadRuleRows(const std::string& databasePath, const std::string& password);

// The current row of a dataset open on `Regm`, or on `Regd`.
TRuleSetRow RuleSetRowOf(TDataSet& regm);
TRuleStep RuleStepOf(TDataSet& regd);

}  // namespace quillo
