#pragma once
// The rows delivered in the program's database: the program-wide values, the
// couriers the code recognises by name and the collection rules (from the rule
// files, core/rules/RuleData.h) and the templates of table `report` (the files of
// resources/templates, stored as they are). Courier-assignment rules come
// with the feature that uses them.
#include <string>
#include <vector>

#include "core/rules/RuleData.h"
#include "core/rules/SwitchedRuleSets.h"

namespace quillo {

struct DeliveredCourier {
  std::string name;
};

// A row of table `report`: file is the template's file in the templates folder.
struct DeliveredTemplate {
  std::string repname;
  std::string replei;  // category: empty for waybills
  std::string bzname;  // courier of a waybill template
  bool isDefault;      // bz "Y": one per category
  std::string file;
};

const std::vector<DeliveredCourier>& DeliveredCouriers();
// One waybill template per delivered courier (the pre-printed ones share a
// layout, the electronic ones the label), the dispatch note and the two
// statistics sheets.
const std::vector<DeliveredTemplate>& DeliveredTemplates();
// The folder of the template files the build delivers.
std::string DeliveredTemplatesFolder();

// Database-layout version in the single `machine` row; the rule-data version
// beside it comes from the rule files.
inline constexpr const char* kDeliveredDBVer = "1.0";

// Appends the rows above, the rule rows and the templates read from
// templatesFolder to a freshly written "regulation.tdb". A template file that
// cannot be read raises std::runtime_error naming it.
void WriteDeliveredRows(const std::string& regulationPath, const std::string& password,
                        const TRuleData& rules, const std::string& templatesFolder = DeliveredTemplatesFolder());

}  // namespace quillo
