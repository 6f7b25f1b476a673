#pragma once
// Checks of the rule data before it is delivered: every pattern compiles with
// the flags it runs with, run codes, line numbers and piece counts read, texts
// fit their fields in GBK, page classes are known, sets are unique and name
// step sets that exist. The generator of the delivered files refuses rule data
// with any problem, so a faulty rule fails the build.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/RuleData.h"

namespace quillo {

// How a step hands its result name over.
enum class TLabelItemKind {
  Label,          // the whole trimmed ResultName, with the value or the match list (run code within "MRIC")
  LabelListItem,  // one item of a label list, with the split list (run code S, option GS): a label, or range code "@" label
  DeleteRange,    // one item of option E: a range code, a separator character and ";"
  RangeCode,      // option G: the range code before the first "@"
};

struct TLabelItem {
  std::string_view text;  // with its ";" where it has one
  TLabelItemKind kind;
  bool listMode;          // the step's option is "F" or "FD"
  char pageClass;         // 'W', 'E', 'D' or 'A' of a set that runs the step; 0 when none does
};

// Judges one item: empty when it is good, else the reason.
using TLabelItemCheck = std::function<std::string(const TLabelItem&)>;

struct TRuleLintHooks {
  TLabelItemCheck labelItem;  // unset: result names are checked only for their shape
  std::function<std::string(const TRuleSetRow&)> setRow;  // judges a set's row; unset: nothing more
};

// Every problem as "file:line: reason"; empty when the rule data is good.
// `origin` names the rule data in problems that have no line (a missing version).
std::vector<std::string> LintRuleData(const TRuleData& rules, const TRuleLintHooks& hooks = {},
                                      const std::string& origin = "rules");

// ReadRuleFolder, then LintRuleData; raises ERuleDataError listing every problem.
TRuleData LoadRuleFolder(const std::string& folder, const TRuleLintHooks& hooks = {});

}  // namespace quillo
