#pragma once
// The collection rule interpreter: the steps of a rule set (`Regd` rows) run
// one after the other over a working state, and each result is handed under
// its result label to a target, the order form or, in the table dialect, an
// order-head record.
//
// A step runs in this order: the options D, E, G, T; the run code (M match,
// R replace, I if, C check, S split, D blocks; any other code runs nothing);
// option FD; the hand-over; the blocks of run code D. A step is in list mode
// when its option is exactly "F" or "FD", else in value mode; its pattern
// flags come from GetRegOption. VarNew says what a run code reads: "N" the
// page, empty the value (list mode: every match-list line), "F" (M only) the
// value, a number d line d of the split list (option "A": of the match list),
// in list mode the rows d, d+stride, ... of the split list.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/RegexFunctions.h"
#include "core/rules/RuleStep.h"

namespace quillo {

// The working state of one run; a new run starts with every item empty.
struct TRuleRun {
  std::string Page;        // what VarNew "N" reads: the tidied capture, or the current block
  std::string Value;       // the current single result
  TRegStrings SplitList;   // result of S steps
  TRegStrings MatchList;   // result of list-mode steps
  int Stride = 0;          // row width of the split list, set by every S step
  std::string SavedPage;   // the whole page, kept when blocks are cut (option T reads it)
  std::string DeleteSet;   // line numbers each followed by "#" (option D, used by FD)
  int BlockCount = 0;      // blocks of a page listing several orders
  int BlockIndex = 0;      // the block being collected
  bool Batch = false;      // every block is collected and stored on its own
  std::string SourceName;  // written to the form again for every block
  bool ProgressShown = false;

  // The blocks of the saved page for one block pattern, cut once per run.
  std::string CutKey;
  TRegStrings Blocks;
};

// What each dialect runs and hands over.
enum class TRuleDialect {
  // Into the order form: every option and run code; a step whose run code
  // lies within "MRIC" hands over its value (list mode: its match list), run
  // code S and option GS the split list.
  OrderForm,
  // Into an order-head record: options T and GS and run codes C and D run
  // nothing; run codes within "MRI" hand over the value, also in list mode,
  // run code S the split list.
  OrderTable,
};

// Receives the hand-overs of the steps and, in the form dialect, the blocks.
class TRuleTarget {
 public:
  virtual ~TRuleTarget() = default;
  // One value under a label ("姓名;").
  virtual void SetValue(std::string_view label, std::string_view value) = 0;
  // A column of item values under a label; the target may rewrite the items
  // (the form decodes them), and later steps see them so.
  virtual void SetValueList(std::string_view label, TRegStrings& values) = 0;
  // Labels ("label;" or "range code@label;") and values in step.
  virtual void SetValueAll(std::string_view labels, const TRegStrings& values) = 0;
  // One flat list holding the columns of all labels row by row.
  virtual void SetValueAllList(std::string_view labels, const TRegStrings& values) = 0;

  // Whether every block of a page is collected and stored (else only the first).
  virtual bool CollectsEveryBlock() { return false; }
  // A block is about to be collected: forget what the last one filled.
  virtual void BlockStart(const TRuleRun& /*run*/) {}
  // A block of a batch has been collected: store it.
  virtual void BlockFinish(const TRuleRun& /*run*/) {}
};

// One hand-over, as a trace records it.
struct TRuleHandOver {
  enum class Kind { Value, List, All, AllList };
  Kind kind;
  std::string labels;
  TRegStrings values;  // the value alone for Kind::Value
  bool operator==(const TRuleHandOver&) const = default;
};

// What a trace sees after each step: the step, the run state it left and
// what it handed over.
struct TRuleTraceEvent {
  std::size_t stepIndex;
  const TRuleStep& step;
  const TRuleRun& run;
  const std::vector<TRuleHandOver>& handOvers;
};
using TRuleTrace = std::function<void(const TRuleTraceEvent&)>;

// The progress window's title while the blocks of a page are collected.
inline constexpr std::string_view kBatchProgressTitle = "正在进行批量采集数据";

// Runs one step. A VarNew that a run code reads and that is neither "N",
// empty, "F" (M only) nor an integer, and an S count that is no integer,
// raise EConvertError; a faulty pattern raises ERegExError. What earlier
// steps handed over stays handed over.
void RunRuleStep(const TRuleStep& step, TRuleRun& run, TRuleTarget& target,
                 TRuleDialect dialect = TRuleDialect::OrderForm);

// Runs the steps in order. In a batch, once the last step has run the block
// is finished (stored by the target) and, while blocks remain, the progress
// bar moves to (100 div blocks) × the next block's index and the steps start
// again from the first; after the last block the progress window is hidden.
// It is hidden too when a step raises.
void RunRuleSteps(const std::vector<TRuleStep>& steps, TRuleRun& run, TRuleTarget& target,
                  TRuleDialect dialect = TRuleDialect::OrderForm, const TRuleTrace& trace = {});

}  // namespace quillo
