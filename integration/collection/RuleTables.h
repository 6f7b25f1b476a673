#pragma once
// The rule tables of "regulation.tdb" as the collection reads them through the
// data module: the choice of the rule set for a capture (`Regm`, dataset MD)
// and the steps of a set (`Regd`, dataset DD). Each table is open only while
// it is read.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/RuleStep.h"

namespace quillo {

class TDataModule1;

// Whether a rule set takes the text. PageUrl, PageTjStr1 and PageTjStr2 are
// tested (MatBool, no flags) as PageTjLei, trimmed, says: "A" all three, "O"
// PageUrl and one of the others, another text PageUrl alone, empty
// PageTjStr1 alone.
bool RuleSetPasses(const TRuleSetRow& set, std::string_view text);

// The rule set of a tidied capture: the first set in `BH` order of the page
// class its markers give (PageClassOf; a class-A text is trimmed first) that
// passes, as its ID, "#" and the source name of its PageName. Empty when none
// passes or the table cannot be opened.
std::string GetMBH(TDataModule1& dm, std::string_view text);

// The steps of the set id in `BH` order; none when the table cannot be opened.
std::vector<TRuleStep> ReadRuleSteps(TDataModule1& dm, int id);

// The sets of a page class in `BH` order; none when the table cannot be opened.
std::vector<TRuleSetRow> ReadRuleSets(TDataModule1& dm, char pageClass);

// GetMBH over the sets of the text's page class, given in `BH` order.
std::string ChooseRuleSet(const std::vector<TRuleSetRow>& setsOfItsClass, std::string_view text);

// The rule sets and steps read once and kept, for many texts collected in one
// run while the rule tables do not change.
class TRuleTableCache {
 public:
  std::string GetMBH(TDataModule1& dm, std::string_view text);
  const std::vector<TRuleStep>& Steps(TDataModule1& dm, int id);

 private:
  std::map<char, std::vector<TRuleSetRow>> sets_;  // by page class
  std::map<int, std::vector<TRuleStep>> steps_;    // by set ID
};

}  // namespace quillo
