/*
 * Interprets rule steps over the shared state in TRuleRun. RunRuleStep builds a StepRun for one
 * step, which applies the step's option, runs its run code, applies the FD deletion, hands results
 * to the target and, for run code D, cuts the saved page into blocks. Value, Page, MatchList,
 * SplitList, Stride and DeleteSet carry results from one step to the next, and CutKey with Blocks
 * keeps a page's cut across blocks. RunRuleSteps runs the steps in order, through a
 * TRecordingRuleTarget when a trace is given, and in a batch starts again from the first step for
 * each further block.
 */
#include "integration/collection/RuleRun.h"

#include <cstdint>

#include "core/text/LineDeletion.h"
#include "core/text/RangeCode.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/collection/RecordingRuleTarget.h"
#include "platform/text/IntegerText.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// What a run code reads, by VarNew.
struct TStepInput {
  enum Kind { Page, Current, ValueOfM, Line } kind;
  // Only read for the Line kind.
  int line = 0;
};

// "N", empty, "F" for M, else an integer (EConvertError when it is none).
TStepInput InputOf(const TRuleStep& step) {
  const std::string& v = step.VarNew;
  if (v == "N") return {TStepInput::Page};
  if (v.empty()) return {TStepInput::Current};
  if (v == "F" && step.RegExpRun == "M") return {TStepInput::ValueOfM};
  return {TStepInput::Line, StrToInt(v)};
}

// The rows d, d+stride, ...: (count div stride) of them, those past the end
// skipped; none for a negative d or a stride below 1.
TRegStrings Rows(const TRegStrings& list, int d, int stride) {
  TRegStrings rows;
  if (d < 0 || stride < 1) return rows;
  const int64_t n = static_cast<int64_t>(list.size());
  // Example: 7 lines, d = 1 and stride 3 give count 2 and the rows 1 and 4; d = 5 gives the row 5
  // only, since row 8 is past the end. 64-bit indices keep d + stride × k from overflowing.
  for (int64_t k = 0, count = n / stride; k < count; ++k) {
    const int64_t index = d + int64_t{stride} * k;
    if (index >= n) break;
    rows.push_back(list[static_cast<std::size_t>(index)]);
  }
  return rows;
}

const std::string* LineAt(const TRegStrings& list, int d) {
  // Null for a negative d or for d past the end.
  return d >= 0 && static_cast<std::size_t>(d) < list.size() ? &list[static_cast<std::size_t>(d)] : nullptr;
}

// Every match in a subject, which an empty text is too (it has none). An
// empty pattern leaves the list as it was, as MatList does.
void MatchesIn(std::string_view subject, std::string_view pattern, TRegExOptions flags, TRegStrings& list) {
  if (pattern.empty()) return;
  if (subject.empty()) {
    list.clear();
    return;
  }
  MatList(subject, pattern, flags, -1, 0, {}, list);
}

// The text without its last character (UTF-8).
std::string_view WithoutLastCharacter(std::string_view text) {
  if (text.empty()) return text;
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

class StepRun {
 public:
  // option_ and code_ refer into step, so the step must outlive the StepRun; RunRuleStep builds it
  // as a temporary.
  StepRun(const TRuleStep& step, TRuleRun& run, TRuleTarget& target, TRuleDialect dialect)
      : step_(step),
        run_(run),
        target_(target),
        form_(dialect == TRuleDialect::OrderForm),
        option_(step.RegExpOption),
        code_(step.RegExpRun),
        flags_(GetRegOption(step.RegExpOption)),
        listMode_(option_ == "F" || option_ == "FD") {}

  void Run() {
    Options();
    if (code_ == "M") Match();
    else if (code_ == "R") Replace();
    else if (code_ == "I") If();
    else if (code_ == "C" && form_) Check();
    else if (code_ == "S") Split();
    // FD runs after the run code and before the hand-over, so the lines that an earlier D option
    // marked never reach the target.
    if (option_ == "FD" && !run_.DeleteSet.empty() && !run_.MatchList.empty())
      DelListLine(run_.MatchList, run_.DeleteSet);
    HandOver();
    // The blocks are cut after the hand-over, so this step's own labels still see the page before
    // it is replaced by a block.
    if (code_ == "D" && form_) CutBlocks();
  }

 private:
  void Options() {
    if (option_ == "D") {
      // Only records which match-list lines the pattern marks; a later FD step deletes them.
      run_.DeleteSet = GetDelLine(run_.MatchList, step_.RegExpStr);
    } else if (option_ == "E") {
      if (!step_.RegExpStr.empty()) DelListLine(run_.SplitList, GetDelLine(run_.SplitList, step_.RegExpStr));
      // Items "range code" + separator + ";": the separator is dropped.
      for (const std::string& item : SplitText(Trim(step_.ResultName), ";"))
        DelListLineFW(run_.SplitList, WithoutLastCharacter(item));
    } else if (option_ == "G") {
      const std::string names = Trim(step_.ResultName);
      // A names text "abc@xyz" gives "abc"; without '@', find returns npos and substr keeps the
      // whole text.
      if (!names.empty()) run_.Value = GetHBValue(std::string_view(names).substr(0, names.find('@')), run_.SplitList);
    } else if (option_ == "T" && form_) {
      // Restores the whole page after earlier steps put a block in its place.
      run_.Page = run_.SavedPage;
    }
  }

  // Line d of the list a numbered value-mode step reads: the split list, with
  // option "A" the match list; null when d is not a line of it.
  const std::string* NumberedLine(int d) const {
    return LineAt(option_ == "A" ? run_.MatchList : run_.SplitList, d);
  }

  TRegStrings RowsOfSplitList(int d) const { return Rows(run_.SplitList, d, run_.Stride); }

  void Match() {
    const TStepInput in = InputOf(step_);
    const std::string& p = step_.RegExpStr;
    switch (in.kind) {
      case TStepInput::Page:
        if (listMode_) MatchesIn(run_.Page, p, flags_, run_.MatchList);
        else run_.Value = MatStr(run_.Page, p, flags_);
        break;
      case TStepInput::ValueOfM:
        if (listMode_) MatchesIn(run_.Value, p, flags_, run_.MatchList);
        else run_.Value = MatStr(run_.Page, p, flags_);
        break;
      case TStepInput::Current:
        // Each line of the match list is matched, and the results replace the match list.
        if (listMode_) MatList({}, p, flags_, -1, 0, run_.MatchList, run_.MatchList);
        else run_.Value = MatStr(run_.Value, p, flags_);
        break;
      case TStepInput::Line:
        if (listMode_) MatList({}, p, flags_, -1, 0, RowsOfSplitList(in.line), run_.MatchList);
        else if (const std::string* line = NumberedLine(in.line)) run_.Value = MatStr(*line, p, flags_);
        break;
    }
  }

  void Replace() {
    const TStepInput in = InputOf(step_);
    const std::string& p = step_.RegExpStr;
    const std::string& with = step_.RepStr;
    switch (in.kind) {
      case TStepInput::Page:
        if (!listMode_) run_.Value = RepStr(run_.Page, with, p, flags_);
        else if (!p.empty()) run_.MatchList = {RepStr(run_.Page, with, p, flags_)};
        break;
      case TStepInput::ValueOfM:
        break;  // not read by R
      case TStepInput::Current:
        if (listMode_) RepList({}, with, p, flags_, -1, 0, run_.MatchList, run_.MatchList);
        else run_.Value = RepStr(run_.Value, with, p, flags_);
        break;
      case TStepInput::Line:
        if (listMode_) RepList({}, with, p, flags_, -1, 0, RowsOfSplitList(in.line), run_.MatchList);
        else if (const std::string* line = NumberedLine(in.line)) run_.Value = RepStr(*line, with, p, flags_);
        break;
    }
  }

  void If() {
    const TStepInput in = InputOf(step_);
    const std::string& p = step_.RegExpStr;
    const std::string& condition = step_.RepStr;
    const auto pick = [&](const std::string& line) {
      // When the condition does not match, Value keeps what it held before.
      if (MatBool(line, condition, flags_)) run_.Value = MatStr(line, p, flags_);
    };
    switch (in.kind) {
      case TStepInput::Page:
      case TStepInput::ValueOfM:
        break;
      case TStepInput::Current:
        if (listMode_) IFMatList(condition, p, flags_, -1, 0, run_.MatchList, run_.MatchList);
        else pick(run_.Value);
        break;
      case TStepInput::Line:
        if (listMode_) IFMatList(condition, p, flags_, -1, 0, RowsOfSplitList(in.line), run_.MatchList);
        else if (const std::string* line = NumberedLine(in.line)) pick(*line);
        break;
    }
  }

  void Check() {
    const TStepInput in = InputOf(step_);
    if (listMode_) return;
    const auto check = [&](const std::string& line) {
      // Unlike If, a failed condition empties Value.
      run_.Value = MatBool(line, step_.RepStr, flags_) ? MatStr(line, step_.RegExpStr, flags_) : std::string();
    };
    if (in.kind == TStepInput::Current) {
      check(run_.Value);
    } else if (in.kind == TStepInput::Line) {
      if (const std::string* line = NumberedLine(in.line)) check(*line);
    }
  }

  void Split() {
    const TStepInput in = InputOf(step_);
    // A count that is no integer raises EConvertError here, before anything is split.
    const int count = StrToInt(step_.RepStr);
    const std::string& separator = step_.RegExpStr;
    switch (in.kind) {
      case TStepInput::Page:
        SplStr(run_.Page, separator, flags_, count, run_.SplitList);
        break;
      case TStepInput::ValueOfM:
        break;  // not read by S
      case TStepInput::Current:
        if (listMode_) SplList({}, separator, flags_, count, -1, 0, run_.MatchList, run_.SplitList);
        else SplStr(run_.Value, separator, flags_, count, run_.SplitList);
        break;
      case TStepInput::Line:
        if (listMode_) SplList({}, separator, flags_, count, -1, 0, RowsOfSplitList(in.line), run_.SplitList);
        else if (const std::string* line = NumberedLine(in.line)) SplStr(*line, separator, flags_, count, run_.SplitList);
        break;
    }
    // Stride is set even when no line was split, so later row reads of the split list use this
    // width.
    run_.Stride = count;
  }

  void HandOver() {
    const std::string labels = Trim(step_.ResultName);
    if (labels.empty()) return;
    const std::string_view valueCodes = form_ ? "MRIC" : "MRI";
    // An empty code must be excluded because find of an empty string returns 0, which would count
    // it as a value code.
    if (!code_.empty() && valueCodes.find(code_) != std::string_view::npos) {
      if (listMode_ && form_) target_.SetValueList(labels, run_.MatchList);
      else target_.SetValue(labels, Trim(run_.Value));
    }
    // In the table dialect option GS hands over nothing, and list mode still hands over the single
    // value.
    if (code_ == "S" || (option_ == "GS" && form_)) {
      if (listMode_ && form_) target_.SetValueAllList(labels, run_.SplitList);
      else target_.SetValueAll(labels, run_.SplitList);
    }
  }

  // Run code D: the saved page cut into blocks by the block pattern (two
  // patterns joined by "##": the second only when the first finds nothing);
  // the block of the block index becomes the page.
  void CutBlocks() {
    // Read on every D step, so the target decides afresh for each block.
    run_.Batch = target_.CollectsEveryBlock();
    // The first block saves the page, and clearing CutKey makes the cut be done again for this
    // page.
    if (run_.BlockIndex == 0) {
      if (run_.Batch) {
        Progress().ShowProgress(std::string(kBatchProgressTitle), 100);
        run_.ProgressShown = true;
      }
      run_.SavedPage = run_.Page;
      run_.CutKey.clear();
    }
    // The saved page does not change after the first block: its cut is kept.
    const std::string key = std::to_string(flags_) + "\n" + step_.RegExpStr;
    if (run_.CutKey != key) {
      const std::string_view pattern = step_.RegExpStr;
      // With "A##B", "B" is tried only when "A" finds no block; without "##", substr(0, npos)
      // keeps the whole pattern.
      const std::size_t hashes = pattern.find("##");
      run_.Blocks.clear();
      MatchesIn(run_.SavedPage, pattern.substr(0, hashes), flags_, run_.Blocks);
      if (run_.Blocks.empty() && hashes != std::string_view::npos)
        MatchesIn(run_.SavedPage, pattern.substr(hashes + 2), flags_, run_.Blocks);
      run_.CutKey = key;
    }
    run_.MatchList = run_.Blocks;
    run_.BlockCount = static_cast<int>(run_.MatchList.size());
    // A block index past the blocks leaves the page, Value and Stride unchanged and starts no
    // block.
    if (run_.BlockIndex >= run_.BlockCount) return;
    target_.BlockStart(run_);
    run_.Value.clear();
    // Value and Stride are reset so that the block does not see the results of the last block.
    run_.Stride = 0;
    run_.Page = run_.MatchList[static_cast<std::size_t>(run_.BlockIndex)];
  }

  const TRuleStep& step_;
  TRuleRun& run_;
  TRuleTarget& target_;
  const bool form_;
  const std::string& option_;
  const std::string& code_;
  const TRegExOptions flags_;
  const bool listMode_;
};

}  // namespace

void RunRuleStep(const TRuleStep& step, TRuleRun& run, TRuleTarget& target, TRuleDialect dialect) {
  StepRun(step, run, target, dialect).Run();
}

void RunRuleSteps(const std::vector<TRuleStep>& steps, TRuleRun& run, TRuleTarget& target, TRuleDialect dialect,
                  const TRuleTrace& trace) {
  // The batch's progress window is hidden when the run ends while it is shown.
  ScopeExit closeProgress([&] {
    if (!run.ProgressShown) return;
    run.ProgressShown = false;
    Progress().HideProgress();
  });
  TRecordingRuleTarget recorder(&target);
  // The recorder is used only when there is a trace; otherwise the steps go to the target
  // directly.
  TRuleTarget& to = trace ? static_cast<TRuleTarget&>(recorder) : target;
  for (std::size_t i = 0; i < steps.size();) {
    RunRuleStep(steps[i], run, to, dialect);
    if (trace) {
      trace({i, steps[i], run, recorder.HandOvers()});
      recorder.Clear();
    }
    // A block ends only after the last step of a batch; with no steps the loop never runs.
    if (++i < steps.size() || !run.Batch) continue;
    to.BlockFinish(run);
    if (run.BlockIndex < run.BlockCount - 1) {
      ++run.BlockIndex;
      // With 3 blocks the step is 100 div 3 = 33: the bar shows 33 for the second block and 66 for
      // the third.
      Progress().UpdateProgress(100 / run.BlockCount * run.BlockIndex);
      // The steps start again from the first, now for the block at the new index.
      i = 0;
    } else {
      run.ProgressShown = false;
      Progress().HideProgress();
    }
  }
}

}  // namespace quillo
