#pragma once
// A rule target that keeps every hand-over in order and passes each one on
// to a further target when it has one: the trace of a run, tests and
// benchmarks use it.
#include <vector>

#include "integration/collection/RuleRun.h"

namespace quillo {

class TRecordingRuleTarget : public TRuleTarget {
 public:
  explicit TRecordingRuleTarget(TRuleTarget* next = nullptr) : next_(next) {}

  void SetValue(std::string_view label, std::string_view value) override {
    Record(TRuleHandOver::Kind::Value, label, {std::string(value)});
    if (next_) next_->SetValue(label, value);
  }
  void SetValueList(std::string_view label, TRegStrings& values) override {
    if (next_) next_->SetValueList(label, values);
    Record(TRuleHandOver::Kind::List, label, values);
  }
  void SetValueAll(std::string_view labels, const TRegStrings& values) override {
    Record(TRuleHandOver::Kind::All, labels, values);
    if (next_) next_->SetValueAll(labels, values);
  }
  void SetValueAllList(std::string_view labels, const TRegStrings& values) override {
    Record(TRuleHandOver::Kind::AllList, labels, values);
    if (next_) next_->SetValueAllList(labels, values);
  }

  bool CollectsEveryBlock() override { return next_ ? next_->CollectsEveryBlock() : EveryBlock; }
  void BlockStart(const TRuleRun& run) override {
    ++BlockStarts;
    if (next_) next_->BlockStart(run);
  }
  void BlockFinish(const TRuleRun& run) override {
    ++BlockFinishes;
    if (next_) next_->BlockFinish(run);
  }

  const std::vector<TRuleHandOver>& HandOvers() const { return handOvers_; }
  void Clear() { handOvers_.clear(); }

  bool EveryBlock = false;  // the answer when there is no further target
  int BlockStarts = 0;
  int BlockFinishes = 0;

 private:
  void Record(TRuleHandOver::Kind kind, std::string_view labels, TRegStrings values) {
    handOvers_.push_back({kind, std::string(labels), std::move(values)});
  }

  TRuleTarget* next_;
  std::vector<TRuleHandOver> handOvers_;
};

}  // namespace quillo
