/*
 * Tests single rule steps and whole step lists of the collection rules. Each StepCase builds a
 * TRuleRun from a State, runs one step through RunRuleStep against a TRecordingRuleTarget, and
 * compares the printed run and the recorded hand-overs with the expected end. The later tests run
 * step lists through RunRuleSteps: number errors that stop a list, block steps that cut a page
 * into orders and repeat the later steps per block with progress, and the trace callback that sees
 * each step.
 */
#include "integration/collection/RuleRun.h"

#include <gtest/gtest.h>

#include <ostream>

#include "integration/collection/RecordingRuleTarget.h"
#include "platform/text/ConvertError.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {

std::ostream& operator<<(std::ostream& out, const TRuleHandOver& h) {
  // gtest prints hand-overs with this in failure messages; the names are indexed by the enum's
  // value, so they must stay in Kind's declaration order.
  static const char* const kinds[] = {"Value", "List", "All", "AllList"};
  out << kinds[static_cast<int>(h.kind)] << "(" << h.labels;
  for (const std::string& v : h.values) out << " |" << v;
  return out << ")";
}

namespace {

using Kind = TRuleHandOver::Kind;

// The parts of the run state a step changes.
struct State {
  // page and value are the texts a step reads and writes, split and match the two line lists, and
  // stride the distance between the rows a d list step reads.
  std::string page, value;
  TRegStrings split, match;
  int stride = 0;
  std::string deleteSet;
  std::string savedPage;
};

// Copies every State field into a fresh TRuleRun; fields State lacks keep their defaults.
TRuleRun RunOf(const State& s) {
  TRuleRun run;
  run.Page = s.page;
  run.Value = s.value;
  run.SplitList = s.split;
  run.MatchList = s.match;
  run.Stride = s.stride;
  run.DeleteSet = s.deleteSet;
  run.SavedPage = s.savedPage;
  return run;
}

std::string Show(const TRegStrings& list) {
  std::string s = "{";
  for (const std::string& line : list) s += "[" + line + "]";
  return s + "}";
}

// SavedPage is left out, which is why the loop below compares it on its own.
std::string Show(const TRuleRun& r) {
  return "page=" + r.Page + " value=" + r.Value + " split=" + Show(r.SplitList) + " match=" + Show(r.MatchList) +
         " stride=" + std::to_string(r.Stride) + " delete=" + r.DeleteSet;
}

// option, pattern, run code, RepStr, ResultName, VarNew
TRuleStep Step(std::string option, std::string pattern, std::string code, std::string rep, std::string labels,
               std::string varNew) {
  // ID and BH are zero; the cases vary only the six texts.
  return {0, 0, std::move(option), std::move(pattern), std::move(code), std::move(rep), std::move(labels),
          std::move(varNew)};
}

// Most cases start here: a page, a value, a split list of two rows of two
// and a match list of two lines.
const State kStart{"a1b22c333", "x7y88", {"s1", "t22", "u3", "v44"}, {"m1", "n22"}, 2, "", "saved9"};

// A copy of kStart with one change applied, so each end state names only what the step altered.
State With(std::function<void(State&)> change) {
  State s = kStart;
  change(s);
  return s;
}

// handOvers defaults to none and dialect to OrderForm; only the table-dialect cases set the
// dialect.
struct StepCase {
  const char* name;
  State start;
  TRuleStep step;
  State end;
  std::vector<TRuleHandOver> handOvers = {};
  TRuleDialect dialect = TRuleDialect::OrderForm;
};

TEST(RuleRun, EachStepFromStartStateToEndStateAndHandOvers) {
  // Reading the cases: option F writes the match list, an empty option the value, and A reads
  // match line d; VarNew N reads the page, empty the value or each match line, and a number d
  // split line d, or in list mode rows d, d+stride, so with stride 2, d 1 reads t22 and v44. In E
  // and G, NN2:3 names the second and third lines counted from one and LL1 the last line.
  const StepCase cases[] = {
      // ---- M ----
      {"M N list: all matches in the page", kStart, Step("F", "\\d+", "M", "", "件数;", "N"),
       With([](State& s) { s.match = {"1", "22", "333"}; }),
       {{Kind::List, "件数;", {"1", "22", "333"}}}},
      {"M N value: first match in the page", kStart, Step("", "\\d+", "M", "", " 姓名; ", "N"),
       With([](State& s) { s.value = "1"; }), {{Kind::Value, "姓名;", {"1"}}}},
      {"M F list: all matches in the value", kStart, Step("F", "\\d+", "M", "", "", "F"),
       With([](State& s) { s.match = {"7", "88"}; })},
      {"M F value: first match in the page", kStart, Step("", "\\d+", "M", "", "", "F"),
       With([](State& s) { s.value = "1"; })},
      {"M empty list: every line its first match", kStart, Step("F", "\\d+", "M", "", "", ""),
       With([](State& s) { s.match = {"1", "22"}; })},
      {"M empty value: first match in the value", kStart, Step("", "\\d+", "M", "", "", ""),
       With([](State& s) { s.value = "7"; })},
      {"M d option A: line d of the match list", kStart, Step("A", "\\d+", "M", "", "", "1"),
       With([](State& s) { s.value = "22"; })},
      {"M d option A past the match list keeps the value", kStart, Step("A", "\\d+", "M", "", "", "2"), kStart},
      {"M d list: rows d, d+stride of the split list", kStart, Step("F", "\\d+", "M", "", "", "1"),
       With([](State& s) { s.match = {"22", "44"}; })},
      {"M d value: line d of the split list", kStart, Step("", "\\d+", "M", "", "", "3"),
       With([](State& s) { s.value = "44"; })},
      {"M N list on an empty page: no lines", With([](State& s) { s.page.clear(); }),
       Step("F", "\\d+", "M", "", "", "N"), With([](State& s) {
         // An empty page gives M nothing to match, so the match list is emptied rather than kept.
         s.page.clear();
         s.match.clear();
       })},
      {"M F list on an empty value: no lines", With([](State& s) { s.value.clear(); }),
       Step("F", "\\d+", "M", "", "", "F"), With([](State& s) {
         // The same in list mode with F reading the empty value.
         s.value.clear();
         s.match.clear();
       })},
      {"M d list with stride 0: no rows", With([](State& s) { s.stride = 0; }), Step("F", "\\d+", "M", "", "", "0"),
       With([](State& s) {
         // Stride 0 yields no rows even for d 0, so the list is cleared.
         s.stride = 0;
         s.match.clear();
       })},
      {"M negative d list: no rows", kStart, Step("F", "\\d+", "M", "", "", "-1"),
       With([](State& s) { s.match.clear(); })},
      {"M negative d value: no line", kStart, Step("", "\\d+", "M", "", "", "-1"), kStart},
      {"M d list: rows past the end skipped", With([](State& s) { s.split = {"s1", "t2", "u3"}; }),
       Step("F", "\\d+", "M", "", "", "1"), With([](State& s) {
         // With three split lines and stride 2, d 1 reads rows 1 and 3; row 3 is past the end and
         // skipped, leaving t2's match 2.
         s.split = {"s1", "t2", "u3"};
         s.match = {"2"};
       })},
      // ---- R ----
      {"R N list: one line", kStart, Step("F", "\\d+", "R", "#", "", "N"),
       With([](State& s) { s.match = {"a#b#c#"}; })},
      {"R N list on an empty page: one empty line", With([](State& s) { s.page.clear(); }),
       Step("F", "\\d+", "R", "#", "", "N"), With([](State& s) {
         // Unlike M, R on an empty page still writes one line, the empty replacement result.
         s.page.clear();
         s.match = {""};
       })},
      {"R N value", kStart, Step("", "\\d+", "R", "#", "", "N"), With([](State& s) { s.value = "a#b#c#"; })},
      {"R empty list: every line replaced", kStart, Step("F", "\\d+", "R", "#", "", ""),
       With([](State& s) { s.match = {"m#", "n#"}; })},
      {"R empty value", kStart, Step("", "\\d+", "R", "<$0>", "", ""),
       With([](State& s) { s.value = "x<7>y<88>"; })},
      {"R d option A", kStart, Step("A", "\\d+", "R", "#", "", "0"), With([](State& s) { s.value = "m#"; })},
      {"R d list: rows of the split list", kStart, Step("F", "\\d+", "R", "#", "", "0"),
       With([](State& s) { s.match = {"s#", "u#"}; })},
      {"R d value", kStart, Step("", "\\d+", "R", "#", "", "1"), With([](State& s) { s.value = "t#"; })},
      // ---- I ----
      {"I N changes nothing", kStart, Step("", "\\d+", "I", "a", "", "N"), kStart},
      {"I N list changes nothing", kStart, Step("F", "\\d+", "I", "a", "", "N"), kStart},
      {"I empty list: matching lines take their match", kStart, Step("F", "\\d+", "I", "n", "", ""),
       With([](State& s) { s.match = {"m1", "22"}; })},
      {"I empty value: a failed condition keeps the value", kStart, Step("", "\\d+", "I", "z", "", ""), kStart},
      {"I empty value: a condition met takes the match", kStart, Step("", "\\d+", "I", "y", "", ""),
       With([](State& s) { s.value = "7"; })},
      {"I d option A", kStart, Step("A", "\\d+", "I", "n", "", "1"), With([](State& s) { s.value = "22"; })},
      {"I d list: rows, each replaced when it meets the condition", kStart, Step("F", "\\d+", "I", "s", "", "0"),
       With([](State& s) { s.match = {"1", "u3"}; })},
      {"I d value", kStart, Step("", "\\d+", "I", "v", "", "3"), With([](State& s) { s.value = "44"; })},
      // ---- C ----
      {"C N changes nothing", kStart, Step("", "\\d+", "C", "z", "", "N"), kStart},
      {"C list changes nothing", kStart, Step("F", "\\d+", "C", "z", "", ""), kStart},
      {"C list d changes nothing", kStart, Step("F", "\\d+", "C", "z", "", "0"), kStart},
      {"C empty value: a failed condition empties the value", kStart, Step("", "\\d+", "C", "z", "", ""),
       With([](State& s) { s.value.clear(); })},
      {"C empty value: a condition met takes the match", kStart, Step("", "\\d+", "C", "x", "", ""),
       With([](State& s) { s.value = "7"; })},
      {"C d option A", kStart, Step("A", "\\d+", "C", "n", "", "1"), With([](State& s) { s.value = "22"; })},
      {"C d value: a failed condition empties", kStart, Step("", "\\d+", "C", "q", "", "0"),
       With([](State& s) { s.value.clear(); })},
      {"C d past the split list does nothing", kStart, Step("", "\\d+", "C", "q", "", "9"), kStart},
      // ---- S ----
      {"S N: the page split, padded to n", With([](State& s) { s.page = "p,q,r"; }), Step("", ",", "S", "5", "", "N"),
       With([](State& s) {
         // S splits the page on the pattern, pads to the count in RepStr and sets the stride to
         // it: p,q,r padded to five gives two empty pieces.
         s.page = "p,q,r";
         s.split = {"p", "q", "r", "", ""};
         s.stride = 5;
       })},
      {"S N list: the rest stays in the last piece", With([](State& s) { s.page = "p,q,r"; }),
       Step("F", ",", "S", "2", "", "N"), With([](State& s) {
         // In list mode the count caps the pieces: with 2 the third piece stays joined in the last
         // one.
         s.page = "p,q,r";
         s.split = {"p", "q,r"};
       })},
      {"S N on an empty page: SplStr's padding", With([](State& s) { s.page.clear(); }),
       Step("", ",", "S", "3", "", "N"), With([](State& s) {
         // Splitting an empty page still gives the count of empty pieces.
         s.page.clear();
         s.split = {"", "", ""};
         s.stride = 3;
       })},
      {"S empty list: match lines split and appended, not padded",
       With([](State& s) { s.match = {"a,b", "c"}; }), Step("F", ",", "S", "4", "", ""), With([](State& s) {
         // Each match line is split and appended: a,b gives a and b, c gives c; nothing pads to
         // four, yet the stride still becomes 4.
         s.match = {"a,b", "c"};
         s.split = {"a", "b", "c"};
         s.stride = 4;
       })},
      {"S empty value: padded", With([](State& s) { s.value = "v,w"; }), Step("", ",", "S", "3", "", ""),
       With([](State& s) {
         s.value = "v,w";
         s.split = {"v", "w", ""};
         s.stride = 3;
       })},
      {"S d option A: match line d", With([](State& s) { s.match = {"a,b", "c"}; }), Step("A", ",", "S", "1", "", "0"),
       With([](State& s) {
         // A with d 0 takes match line a,b, and a count of 1 keeps it whole.
         s.match = {"a,b", "c"};
         s.split = {"a,b"};
         s.stride = 1;
       })},
      {"S d list: rows of the split list, not padded",
       With([](State& s) { s.split = {"a,b", "x", "c", "y"}; }), Step("F", ",", "S", "3", "", "0"),
       With([](State& s) {
         // Rows 0 and 2 under the start stride 2 are a,b and c; they split to a, b, c, and the
         // stride becomes 3 only after the rows were picked.
         s.split = {"a", "b", "c"};
         s.stride = 3;
       })},
      {"S d value: line d, padded", With([](State& s) { s.split = {"a,b", "x"}; }), Step("", ",", "S", "3", "", "0"),
       With([](State& s) {
         s.split = {"a", "b", ""};
         s.stride = 3;
       })},
      {"S d past the end: nothing split, the stride still set", kStart, Step("", ",", "S", "6", "", "7"),
       With([](State& s) { s.stride = 6; })},
      // ---- options ----
      {"D: the matching match lines, highest first", With([](State& s) { s.match = {"a", "b", "a"}; }),
       Step("D", "a", "", "", "", ""), With([](State& s) {
         s.match = {"a", "b", "a"};
         s.deleteSet = "2#0#";
       })},
      {"FD: the delete set leaves the match list after the run code",
       With([](State& s) {
         s.match = {"a1", "b2", "a3"};
         s.deleteSet = "2#0#";
       }),
       Step("FD", "\\d", "M", "", "", ""), With([](State& s) {
         s.match = {"2"};
         s.deleteSet = "2#0#";
       })},
      {"E: matching lines, then each range, leave the split list",
       With([](State& s) { s.split = {"x1", " y", "x2", "z", "w "}; }), Step("E", "x", "", "", "LL1@;FF1@;", ""),
       With([](State& s) { s.split = {"z"}; })},
      {"E without a pattern deletes ranges only", kStart, Step("E", "", "", "", "NN2:3@;", ""),
       With([](State& s) { s.split = {"s1", "v44"}; })},
      {"G: the value from the range before @", kStart, Step("G", "", "", "", "NN2:3@地址;", ""),
       With([](State& s) { s.value = "t22u3"; })},
      {"G without @: the whole text is the range", kStart, Step("G", "", "", "", "LL1", ""),
       With([](State& s) { s.value = "v44"; })},
      {"T: the saved page comes back", kStart, Step("T", "", "", "", "", ""),
       With([](State& s) { s.page = "saved9"; })},
      {"GS: the split list handed over after the run code", kStart, Step("GS", "", "", "", "姓名;手机;", ""),
       kStart, {{Kind::All, "姓名;手机;", {"s1", "t22", "u3", "v44"}}}},
      {"a digit in the option adds a flag", With([](State& s) { s.page = "ABC"; }), Step("1", "b", "M", "", "", "N"),
       With([](State& s) {
         // The digit option lets b match B in ABC, so the value becomes B.
         s.page = "ABC";
         s.value = "B";
       })},
      // ---- hand-overs ----
      {"IC runs nothing but hands over the trimmed value", With([](State& s) { s.value = "  v  "; }),
       Step("", "\\d", "IC", "", "姓名;", ""), With([](State& s) { s.value = "  v  "; }),
       {{Kind::Value, "姓名;", {"v"}}}},
      {"an empty run code hands nothing over", kStart, Step("", "\\d", "", "", "姓名;", "N"), kStart},
      {"an unknown run code runs and hands nothing", kStart, Step("", "\\d", "X", "", "姓名;", "N"), kStart},
      {"S in list mode hands over the columns", With([](State& s) { s.page = "a,1,b,2"; }),
       Step("F", ",", "S", "0", "商品名称;件数;", "N"), With([](State& s) {
         // Count 0 splits without limit or padding and leaves stride 0; in list mode the pieces go
         // over as one AllList hand-over.
         s.page = "a,1,b,2";
         s.split = {"a", "1", "b", "2"};
         s.stride = 0;
       }),
       {{Kind::AllList, "商品名称;件数;", {"a", "1", "b", "2"}}}},
      {"S in value mode hands over labels and lines", With([](State& s) { s.page = "张三,138"; }),
       Step("", ",", "S", "2", "姓名;手机;", "N"), With([](State& s) {
         // In value mode the same kind of split goes over as All, the labels paired with the
         // lines.
         s.page = "张三,138";
         s.split = {"张三", "138"};
         s.stride = 2;
       }),
       {{Kind::All, "姓名;手机;", {"张三", "138"}}}},
      // ---- the table dialect ----
      {"table: C runs nothing and hands nothing", kStart, Step("", "\\d+", "C", "z", "姓名;", ""), kStart, {},
       TRuleDialect::OrderTable},
      {"table: a list step hands over the value", kStart, Step("F", "\\d+", "M", "", "姓名;", "N"),
       With([](State& s) { s.match = {"1", "22", "333"}; }), {{Kind::Value, "姓名;", {"x7y88"}}},
       TRuleDialect::OrderTable},
      {"table: T and GS mean nothing", kStart, Step("T", "", "", "", "姓名;", ""), kStart, {},
       TRuleDialect::OrderTable},
      {"table: GS hands nothing", kStart, Step("GS", "", "", "", "姓名;", ""), kStart, {}, TRuleDialect::OrderTable},
      {"table: S hands over the split list", With([](State& s) { s.page = "a,b"; }),
       Step("F", ",", "S", "2", "姓名;手机;", "N"), With([](State& s) {
         // In the table dialect S hands over All even with option F.
         s.page = "a,b";
         s.split = {"a", "b"};
       }),
       {{Kind::All, "姓名;手机;", {"a", "b"}}}, TRuleDialect::OrderTable},
      {"table: D cuts no blocks", kStart, Step("", "\\d", "D", "", "", ""), kStart, {}, TRuleDialect::OrderTable},
  };
  // Each case starts from its own run and target, so hand-overs never carry between cases.
  for (const StepCase& c : cases) {
    TRuleRun run = RunOf(c.start);
    TRecordingRuleTarget target;
    RunRuleStep(c.step, run, target, c.dialect);
    // Comparing printed forms shows both states in full when a case fails.
    EXPECT_EQ(Show(run), Show(RunOf(c.end))) << c.name;
    // The saved page, which T reads, must come out of every step unchanged.
    EXPECT_EQ(run.SavedPage, c.end.savedPage) << c.name;
    EXPECT_EQ(target.HandOvers(), c.handOvers) << c.name;
  }
}

// A number that does not read raises EConvertError mid-list: the hand-over of the step before
// stays, and the step after never runs.
TEST(RuleRun, NumbersThatDoNotReadRaiseAfterEarlierHandOvers) {
  struct Case {
    const char* name;
    TRuleStep bad;
  };
  // 1.5 fails as well as words, F is refused by R and S though M accepts it, and S also reads
  // RepStr as its count, where an empty text fails too.
  const Case cases[] = {
      {"VarNew of M", Step("", "\\d", "M", "", "", "x")},
      {"VarNew F outside M", Step("", "\\d", "R", "#", "", "F")},
      {"VarNew of I with N elsewhere", Step("", "\\d", "I", "a", "", "1.5")},
      {"VarNew of C in list mode", Step("F", "\\d", "C", "a", "", "two")},
      {"VarNew of S", Step("", ",", "S", "2", "", "F")},
      {"S count", Step("", ",", "S", "two", "", "N")},
      {"empty S count", Step("", ",", "S", "", "", "N")},
  };
  for (const Case& c : cases) {
    TRuleRun run = RunOf(kStart);
    TRecordingRuleTarget target;
    const std::vector<TRuleStep> steps = {Step("", "\\d+", "M", "", "姓名;", "N"), c.bad,
                                          Step("", "\\d+", "M", "", "手机;", "N")};
    EXPECT_THROW(RunRuleSteps(steps, run, target), EConvertError) << c.name;
    // Only the first step's hand-over is recorded; the bad step adds none and the third never
    // runs.
    EXPECT_EQ(target.HandOvers(), (std::vector<TRuleHandOver>{{Kind::Value, "姓名;", {"1"}}})) << c.name;
  }
  // Steps that do not read VarNew take any text there.
  TRuleRun run = RunOf(kStart);
  TRecordingRuleTarget target;
  // IC ignores VarNew, so any text there is accepted.
  EXPECT_NO_THROW(RunRuleStep(Step("", "x", "IC", "", "", "not read"), run, target));
}

// A page of three orders, each block with its name; a step before the
// block step and the steps after it run again for every block.
std::vector<TRuleStep> BlockSteps(std::string blockPattern) {
  // The D step between the two others cuts the page into blocks; the name step after it runs once
  // per block, and the shop step finds its text only on the whole page.
  return {
      Step("", "shop:\\w+", "M", "", "店铺;", "N"),
      Step("", std::move(blockPattern), "D", "", "", ""),
      Step("", "(?<=name=)\\w+", "M", "", "姓名;", "N"),
  };
}
const char* const kThreeOrders = "shop:s1<b>name=a</b><b>name=b</b><b>name=c</b>";

struct BlockRun {
  RecordingProgress progress;
  // Declared after progress, so the port is built after it and removed before it.
  ScopedPort<ProgressPort> port{progress};
  TRecordingRuleTarget target;
  TRuleRun run;
  std::vector<std::string> pages;  // the page each step after the cut saw

  void Go(const std::vector<TRuleStep>& steps, const std::string& page, bool everyBlock) {
    // EveryBlock on the target decides whether all blocks are collected or only the first.
    target.EveryBlock = everyBlock;
    run.Page = page;
    run.SourceName = "淘宝";
    RunRuleSteps(steps, run, target, TRuleDialect::OrderForm, [this](const TRuleTraceEvent& e) {
      // The trace reports the D step with the page it left, which after a cut is the current
      // block.
      if (e.step.RegExpRun == "D") pages.push_back(e.run.Page);
    });
  }
  // The first value of each 姓名; hand-over, one per collected block.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TRuleHandOver& h : target.HandOvers())
      if (h.labels == "姓名;") names.push_back(h.values[0]);
    return names;
  }
};

TEST(RuleRun, BlocksOfABatchAreCollectedOneByOneWithProgress) {
  BlockRun b;
  b.Go(BlockSteps("<b>.*?</b>"), kThreeOrders, true);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"a", "b", "c"}));
  // The lazy <b>.*?</b> match keeps the three orders in three blocks instead of one.
  EXPECT_EQ(b.pages, (std::vector<std::string>{"<b>name=a</b>", "<b>name=b</b>", "<b>name=c</b>"}));
  EXPECT_EQ(b.target.BlockStarts, 3);
  EXPECT_EQ(b.target.BlockFinishes, 3);
  EXPECT_TRUE(b.run.Batch);
  EXPECT_EQ(b.run.BlockCount, 3);
  // The whole page is saved before the cut.
  EXPECT_EQ(b.run.SavedPage, kThreeOrders);
  ASSERT_FALSE(b.progress.Events().empty());
  EXPECT_EQ(b.progress.Events().front().kind, RecordingProgress::Kind::Show);
  EXPECT_EQ(b.progress.Events().front().title, kBatchProgressTitle);
  EXPECT_EQ(b.progress.Events().front().value, 100);
  // Three blocks report 33 and 66 after the first two; then the progress is hidden, with no
  // position of 100.
  EXPECT_EQ(b.progress.Positions(), (std::vector<int>{33, 66}));
  EXPECT_EQ(b.progress.Events().back().kind, RecordingProgress::Kind::Hide);
  // The step before the cut ran again on each block: the shop only on the whole page.
  int shops = 0;
  // Only one shop hand-over holds shop:s1; on the blocks the shop pattern finds nothing.
  for (const TRuleHandOver& h : b.target.HandOvers()) shops += h.labels == "店铺;" && h.values[0] == "shop:s1";
  EXPECT_EQ(shops, 1);
}

TEST(RuleRun, TheSecondBlockPatternOnlyWhenTheFirstFindsNothing) {
  BlockRun b;
  // ## separates two block patterns: <i> finds nothing here, so the <b> pattern cuts the blocks.
  b.Go(BlockSteps("<i>.*?</i>##<b>.*?</b>"), kThreeOrders, true);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"a", "b", "c"}));
  BlockRun first;
  // The first pattern finds one block, name=a, so the second is never tried and only one block
  // finishes.
  first.Go(BlockSteps("<b>name=a</b>##<b>.*?</b>"), kThreeOrders, true);
  EXPECT_EQ(first.Names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(first.target.BlockFinishes, 1);
}

TEST(RuleRun, OnlyTheFirstBlockWithoutBatchAndOneOrderWithoutBlocks) {
  BlockRun single;
  // Without EveryBlock the page still counts three blocks, but only the first is collected, no
  // block finishes and no progress shows.
  single.Go(BlockSteps("<b>.*?</b>"), kThreeOrders, false);
  EXPECT_EQ(single.Names(), (std::vector<std::string>{"a"}));
  EXPECT_FALSE(single.run.Batch);
  EXPECT_EQ(single.run.BlockCount, 3);
  EXPECT_EQ(single.target.BlockFinishes, 0);
  EXPECT_TRUE(single.progress.Events().empty());

  BlockRun none;
  // When no block pattern matches, the later steps run once on the whole page: the first name is
  // a, with one finish, no start and two progress events ending in a hide.
  none.Go(BlockSteps("<i>.*?</i>"), kThreeOrders, true);
  EXPECT_EQ(none.Names(), (std::vector<std::string>{"a"}));  // from the whole page
  EXPECT_EQ(none.run.BlockCount, 0);
  EXPECT_EQ(none.target.BlockStarts, 0);
  EXPECT_EQ(none.target.BlockFinishes, 1);
  ASSERT_EQ(none.progress.Events().size(), 2u);
  EXPECT_EQ(none.progress.Events().back().kind, RecordingProgress::Kind::Hide);
}

TEST(RuleRun, AnErrorInABatchHidesTheProgressAndKeepsFinishedBlocks) {
  BlockRun b;
  std::vector<TRuleStep> steps = BlockSteps("<b>.*?</b>");
  // The third block reaches the empty alternative, which is an error.
  steps.push_back(Step("", "name=[ab]&&&", "M", "", "", "N"));
  b.target.EveryBlock = true;
  b.run.Page = kThreeOrders;
  // The default dialect and no trace are used here.
  EXPECT_THROW(RunRuleSteps(steps, b.run, b.target), ERegExError);
  EXPECT_EQ(b.target.BlockFinishes, 2);
  EXPECT_EQ(b.progress.Positions(), (std::vector<int>{33, 66}));
  EXPECT_EQ(b.progress.Events().back().kind, RecordingProgress::Kind::Hide);
  // The first two blocks stay finished, positions stop at 66, and the progress is hidden with
  // ProgressShown cleared despite the throw.
  EXPECT_FALSE(b.run.ProgressShown);
}

TEST(RuleRun, TheTraceSeesEveryStepWithItsHandOvers) {
  std::vector<std::string> seen;
  TRuleRun run;
  run.Page = "张三 138";
  TRecordingRuleTarget target;
  const std::vector<TRuleStep> steps = {Step("", "\\S+", "M", "", "姓名;", "N"), Step("", "\\d+", "M", "", "", "N")};
  RunRuleSteps(steps, run, target, TRuleDialect::OrderForm, [&](const TRuleTraceEvent& e) {
    // Each event gives the step index, the value after the step and the hand-overs that step made.
    seen.push_back(std::to_string(e.stepIndex) + ":" + e.run.Value + ":" + std::to_string(e.handOvers.size()));
  });
  // 张三 is the first \S+ match with one hand-over; 138 comes from the unlabelled second step with
  // none.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:张三:1", "1:138:0"}));
  EXPECT_EQ(target.HandOvers().size(), 1u);  // the trace passes hand-overs on
}

}  // namespace
}  // namespace quillo
