/*
 * Reads rule sets from `Regm` through dataset MD and rule steps from `Regd` through dataset DD
 * into vectors, each table closed by a TableCloser when the read returns. ChooseRuleSet tests the
 * sets in order with RuleSetPasses and answers with the first that passes. GetMBH and
 * ReadRuleSteps read the tables on every call, while TRuleTableCache reads the sets of a page
 * class and the steps of a set ID once and reuses them.
 */
#include "integration/collection/RuleTables.h"

#include "core/datamodule/DataM.h"
#include "core/text/RegexFunctions.h"
#include "core/rules/RuleRows.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "integration/collection/PageCapture.h"

namespace quillo {

bool RuleSetPasses(const TRuleSetRow& set, std::string_view text) {
  const auto matches = [text](const std::string& pattern) { return MatBool(text, pattern, 0); };
  const std::string kind = Trim(set.PageTjLei);
  // An empty kind tests PageTjStr1 alone; every other kind needs PageUrl first, and an unknown
  // kind passes on PageUrl alone.
  if (kind.empty()) return matches(set.PageTjStr1);
  if (!matches(set.PageUrl)) return false;
  if (kind == "A") return matches(set.PageTjStr1) && matches(set.PageTjStr2);
  if (kind == "O") return matches(set.PageTjStr1) || matches(set.PageTjStr2);
  return true;
}

std::vector<TRuleSetRow> ReadRuleSets(TDataModule1& dm, char pageClass) {
  std::vector<TRuleSetRow> sets;
  TableCloser closer(dm.MD);
  if (!dm.OpenTable(dm.MD, dm.DatabasePath(), "Regm", std::string("PageLei='") + pageClass + "'", "BH_index", true))
    return sets;
  for (dm.MD.First(); !dm.MD.Eof(); dm.MD.Next()) sets.push_back(RuleSetRowOf(dm.MD));
  return sets;
}

std::string ChooseRuleSet(const std::vector<TRuleSetRow>& setsOfItsClass, std::string_view text) {
  // Only a class-A text is trimmed; other texts are tested unchanged.
  const bool plain = PageClassOf(text) == 'A';
  const std::string trimmed = plain ? Trim(text) : std::string();
  const std::string_view subject = plain ? std::string_view(trimmed) : text;
  for (const TRuleSetRow& set : setsOfItsClass) {
    // Set ID 12 gives "12#" followed by the source name of its PageName.
    if (RuleSetPasses(set, subject)) return std::to_string(set.ID) + "#" + SourceNameOf(set.PageName);
  }
  return {};
}

std::string GetMBH(TDataModule1& dm, std::string_view text) {
  return ChooseRuleSet(ReadRuleSets(dm, PageClassOf(text)), text);
}

std::vector<TRuleStep> ReadRuleSteps(TDataModule1& dm, int id) {
  std::vector<TRuleStep> steps;
  TableCloser closer(dm.DD);
  if (!dm.OpenTable(dm.DD, dm.DatabasePath(), "Regd", "ID=" + std::to_string(id), "BH_index", true)) return steps;
  for (dm.DD.First(); !dm.DD.Eof(); dm.DD.Next()) steps.push_back(RuleStepOf(dm.DD));
  return steps;
}

std::string TRuleTableCache::GetMBH(TDataModule1& dm, std::string_view text) {
  const char pageClass = PageClassOf(text);
  auto at = sets_.find(pageClass);
  // An empty result is kept too, so a table that could not be opened is not read again for that
  // class.
  if (at == sets_.end()) at = sets_.emplace(pageClass, ReadRuleSets(dm, pageClass)).first;
  return ChooseRuleSet(at->second, text);
}

// The returned reference stays valid while the cache lives, since std::map does not move its
// elements on insertion.
const std::vector<TRuleStep>& TRuleTableCache::Steps(TDataModule1& dm, int id) {
  auto at = steps_.find(id);
  if (at == steps_.end()) at = steps_.emplace(id, ReadRuleSteps(dm, id)).first;
  return at->second;
}

}  // namespace quillo
