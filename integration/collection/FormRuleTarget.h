#pragma once
// The order form as the target of a collection run: hand-overs fill the main
// window through the data module's form filling, each block of a page that
// lists several orders starts on a cleared form and is saved as an order of
// its own.
#include <string_view>

#include "integration/collection/RuleRun.h"

namespace quillo {

class TDataModule1;

// Clears the order form for a new order: InitMainForm, no lines (footers
// taken again), CurBH 0. The lines are dropped without line events, so a
// stored order that was shown keeps its lines.
void ClearOrderForm(TDataModule1& dm);

// The extras of the download window, items each ended by "##" (text after
// the last is ignored): "DWEdit:" nick, "YFEdit:" freight, "RealJE:" amount
// paid. The whole-order discount becomes the amount paid less the goods
// (the line grid's JE footer, as last taken) and the freight; numbers that do
// not read count 0.
void ApplyCollectExtras(TDataModule1& dm, std::string_view extras);

class TFormRuleTarget : public TRuleTarget {
 public:
  explicit TFormRuleTarget(TDataModule1& dm) : dm_(dm) {}

  void SetValue(std::string_view label, std::string_view value) override;
  void SetValueList(std::string_view label, TRegStrings& values) override;
  void SetValueAll(std::string_view labels, const TRegStrings& values) override;
  void SetValueAllList(std::string_view labels, const TRegStrings& values) override;

  // Every block unless IECCB8 ("collect only the first order") is checked.
  bool CollectsEveryBlock() override;
  // The form cleared and the run's source name written to it again.
  void BlockStart(const TRuleRun& run) override;
  // The form saved as a new order without the duplicate prompt.
  void BlockFinish(const TRuleRun& run) override;

 private:
  TDataModule1& dm_;
};

}  // namespace quillo
