/*
 * Converts rule data between TRuleData and the rows of the `Regm`, `Regd` and `machine` tables of
 * one database file. Reading opens `machine`, `Regm` and `Regd` one after another, each in its own
 * block, so each table object is destroyed before the next is opened. The steps are then
 * stable-sorted by ID and grouped into step sets. Writing appends set rows, then step rows. The
 * text columns in both directions come from the `ruledata::kSetTextFields` and `kStepTextFields`
 * tables, so reading and writing use the same field list.
 */
#include "core/rules/RuleRows.h"

#include <algorithm>
#include <memory>

#include "core/rules/RuleDataFields.h"
#include "dbengine/dataset/KelpTable.h"

namespace quillo {
namespace {

// Database, password, table and index name are all set before Open. Writers pass an empty index
// name; readers pass "ID" or "BH_index" to choose the row order. The caller owns the table for as
// long as the returned pointer lives.
std::unique_ptr<TKelpTable> OpenRuleTable(const std::string& path, const std::string& password,
                                          const std::string& table, const std::string& index) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(path);
  t->SetPassword(password);
  t->SetTableName(table);
  t->SetIndexName(index);
  t->Open();
  return t;
}

}  // namespace

// Reads only the dataset's current row and never moves the cursor, so the caller drives
// First/Next.
TRuleSetRow RuleSetRowOf(TDataSet& regm) {
  TRuleSetRow row;
  row.BH = regm.FieldByName("BH").AsInteger();
  row.ID = regm.FieldByName("ID").AsInteger();
  // Each table entry pairs a column name with a pointer to a string member; `row.*f.member`
  // assigns through that pointer.
  for (const auto& f : ruledata::kSetTextFields) row.*f.member = regm.FieldByName(f.name).AsString();
  return row;
}

TRuleStep RuleStepOf(TDataSet& regd) {
  TRuleStep step;
  step.ID = regd.FieldByName("ID").AsInteger();
  step.BH = regd.FieldByName("BH").AsInteger();
  for (const auto& f : ruledata::kStepTextFields) step.*f.member = regd.FieldByName(f.name).AsString();
  return step;
}

// Rows are only appended, never cleared or replaced, so writing into a table that already holds
// rules adds to it. Empty `sets` and `stepSets` write nothing.
void WriteRuleRows(const TRuleData& rules, const std::string& databasePath,
                   const std::string& password) {
  {
    // The block ends `regm`'s life before `Regd` is opened.
    auto regm = OpenRuleTable(databasePath, password, "Regm", "");
    for (const TRuleSetSource& set : rules.sets) {
      regm->Append();
      regm->FieldByName("BH").SetAsInteger(set.row.BH);
      regm->FieldByName("ID").SetAsInteger(set.row.ID);
      for (const auto& f : ruledata::kSetTextFields) regm->FieldByName(f.name).SetAsString(set.row.*f.member);
      regm->Post();
    }
  }
  auto regd = OpenRuleTable(databasePath, password, "Regd", "");
  // The step-set level is flattened. Only each step's own ID and BH reach the row; the step set's
  // ID is not written.
  for (const TRuleStepSetSource& steps : rules.stepSets) {
    for (const TRuleStepSource& step : steps.steps) {
      regd->Append();
      regd->FieldByName("ID").SetAsInteger(step.step.ID);
      regd->FieldByName("BH").SetAsInteger(step.step.BH);
      for (const auto& f : ruledata::kStepTextFields) regd->FieldByName(f.name).SetAsString(step.step.*f.member);
      regd->Post();
    }
  }
}

// Every set, step set and step read here gets the same place: the database path with 0.
TRuleData ReadRuleRows(const std::string& databasePath, const std::string& password) {
  TRuleData rules;
  {
    auto machine = OpenRuleTable(databasePath, password, "machine", "ID");
    machine->First();
    // With no `machine` row, `version` stays empty and `versionPlace` keeps its default.
    if (!machine->Eof()) {
      rules.version = machine->FieldByName("DataVer").AsString();
      rules.versionPlace = {databasePath, 0};
    }
  }
  {
    auto regm = OpenRuleTable(databasePath, password, "Regm", "BH_index");
    // Walking through `BH_index` puts the sets in BH order.
    for (regm->First(); !regm->Eof(); regm->Next()) {
      TRuleSetSource set;
      set.row = RuleSetRowOf(*regm);
      set.place = {databasePath, 0};
      rules.sets.push_back(std::move(set));
    }
  }
  std::vector<TRuleStep> steps;
  {
    auto regd = OpenRuleTable(databasePath, password, "Regd", "BH_index");
    for (regd->First(); !regd->Eof(); regd->Next()) {
      steps.push_back(RuleStepOf(*regd));
    }
  }
  // Regd was walked through `BH_index`, so a stable sort by ID keeps BH order inside each ID. For
  // example, (ID 5, BH 1), (ID 2, BH 2), (ID 5, BH 3) become (2,2), (5,1), (5,3).
  std::stable_sort(steps.begin(), steps.end(),
                   [](const TRuleStep& a, const TRuleStep& b) { return a.ID < b.ID; });
  for (TRuleStep& step : steps) {
    // After sorting, equal IDs are adjacent, so each distinct ID opens exactly one step set.
    if (rules.stepSets.empty() || rules.stepSets.back().ID != step.ID) {
      rules.stepSets.push_back({step.ID, {}, {databasePath, 0}});
    }
    auto& list = rules.stepSets.back().steps;
    TRuleStepSource source;
    // Names are 1-based positions within the set: the third step of set 5 is named "3".
    source.name = std::to_string(list.size() + 1);
    // Moving out of `steps` is fine because the vector is not read again after this loop.
    source.step = std::move(step);
    source.place = {databasePath, 0};
    list.push_back(std::move(source));
  }
  return rules;
}

}  // namespace quillo
