/*
 * Checks the rule text format end to end. ParseRuleText turns text into a TRuleData of version,
 * sets and step blocks, and stops at the first unreadable line by throwing ERuleDataError with
 * "file:line: reason". LintRuleData then returns every remaining fault as a list of such strings;
 * hooks, such as a labelItem callback or DeliveredLintHooks, add checks of their own.
 * LoadRuleFolder reads a folder's .rules files in name order and refuses the whole folder if
 * parsing or lint finds anything. A parsed file written into the database, read back with
 * ReadRuleRows and dumped with DumpRuleText must give the same text byte for byte.
 */
#include <gtest/gtest.h>

#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/rules/RuleData.h"
#include "core/rules/RuleLabels.h"
#include "core/rules/RuleLint.h"
#include "core/rules/SwitchedRuleSets.h"
#include "core/rules/RuleRows.h"
#include "core/schema/TableSchemas.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// A good rule file in the form the dump writes, with values that need care:
// backslashes and quotes as a pattern tester takes them, blanks kept by
// backticks, a value that is itself between backticks, Chinese text.
const char* const kCanonical =
    "version: 3.77\n"
    "\n"
    "set 1\n"
    "  ID: 7\n"
    "  PageLei: A\n"
    "  PageName: 剪切板收货信息\n"
    "  PageUrl:\n"
    "  PageTjStr1: ^[^，,]+[，,]\\d{11}&&&电话\n"
    "  PageTjStr2:\n"
    "  PageTjLei:\n"
    "\n"
    "set 5\n"
    "  ID: 7\n"
    "  PageLei: E\n"
    "  PageName: taobao\n"
    "  PageUrl: trade_item_detail\\.htm\\?bizOrderId=\n"
    "  PageTjStr1: <h2>订单信息</h2><div class=\"bd\"\n"
    "  PageTjStr2: '单引号' \"双引号\" \\\\ \\d\n"
    "  PageTjLei: A\n"
    "\n"
    "steps 7\n"
    "  step 1\n"
    "    RegExpOption: F\n"
    "    RegExpStr: (?<=收货人：).*?(?=</td>)\n"
    "    RegExpRun: M\n"
    "    RepStr:\n"
    "    ResultName: 姓名;\n"
    "    VarNew: N\n"
    "  step 2\n"
    "    RegExpOption:\n"
    "    RegExpStr: [，,]\n"
    "    RegExpRun: S\n"
    "    RepStr: 5\n"
    "    ResultName: 姓名;手机;NN3:4@地址;\n"
    "    VarNew:\n"
    "  step 3\n"
    "    RegExpOption: 13\n"
    "    RegExpStr: ` `\n"
    "    RegExpRun: R\n"
    "    RepStr: ` $1 `\n"
    "    ResultName: ``a``\n"
    "    VarNew: 0\n";

// Parses under the fixed name "t.rules" so that expected places read "t.rules:N". With the default
// empty hooks, only the built-in checks run.
std::vector<std::string> LintText(const std::string& text, const TRuleLintHooks& hooks = {}) {
  return LintRuleData(ParseRuleText(text, "t.rules"), hooks);
}

// Each problem ends with "\n", so find() can search them all at once and an empty list gives "".
std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

TEST(RuleData, ValuesAreTheTextAfterTheBlankOrBetweenBackticks) {
  const TRuleData rules = ParseRuleText(
      "\xEF\xBB\xBF# a comment\r\n"
      "version: 2\r\n"
      "   # indented comment\n"
      "steps 3\n"
      "step first one\n"
      "RegExpStr: a # not a comment \\d \"q\"\r\n"
      "RepStr: ` x `\n"
      "ResultName:  two leading\n"
      "VarNew: ``\n"
      "RegExpRun: `\n"
      "  step second\n"
      "    RegExpOption:\n",
      "t.rules");
  EXPECT_EQ(rules.version, "2");
  EXPECT_EQ(rules.versionPlace.Text(), "t.rules:2");
  ASSERT_EQ(rules.stepSets.size(), 1u);
  const auto& steps = rules.stepSets[0].steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].name, "first one");
  EXPECT_EQ(steps[0].step.RegExpStr, "a # not a comment \\d \"q\"");
  EXPECT_EQ(steps[0].step.RepStr, " x ");
  EXPECT_EQ(steps[0].step.ResultName, " two leading");
  EXPECT_EQ(steps[0].step.VarNew, "");
  EXPECT_EQ(steps[0].step.RegExpRun, "`");
  // A step's place is the line of its "step" keyword, while fields maps each field name to its own
  // line: RepStr to 7.
  EXPECT_EQ(steps[0].place.Text(), "t.rules:5");
  EXPECT_EQ(steps[0].fields.at("RepStr"), 7);
  // Each step's BH is its block ID × 1000 + its position, so block 3 gives 3001 and 3002. The
  // step's ID is the block ID, 3.
  EXPECT_EQ(steps[0].step.BH, 3001);
  EXPECT_EQ(steps[1].step.BH, 3002);
  EXPECT_EQ(steps[1].step.ID, 3);
}

// "include 3" puts block 3's steps where it stands, and they are renumbered in the including
// block: f is 7001, a is 7002, b is 7003 and l is 7004. "steps 8 as 3" copies block 3 as 8001 and
// 8002 with ID 8, and stepSets keeps all three blocks in written order.
TEST(RuleData, IncludedStepsStandInPlaceNumberedInTheirBlock) {
  // A block may include one written later, or in another file.
  const TRuleData rules = ParseRuleText(
      "steps 7\nstep first\nRegExpStr: f\ninclude 3\nstep last\nRegExpStr: l\n"
      "steps 8 as 3\n"
      "steps 3\nstep a\nRegExpStr: a\nstep b\nRegExpStr: b\n",
      "t.rules");
  ASSERT_EQ(rules.stepSets.size(), 3u);
  std::vector<std::string> seven, eight;
  for (const TRuleStepSource& s : rules.stepSets[0].steps) seven.push_back(std::to_string(s.step.BH) + s.step.RegExpStr);
  for (const TRuleStepSource& s : rules.stepSets[1].steps) eight.push_back(std::to_string(s.step.BH) + s.step.RegExpStr);
  EXPECT_EQ(seven, (std::vector<std::string>{"7001f", "7002a", "7003b", "7004l"}));
  EXPECT_EQ(eight, (std::vector<std::string>{"8001a", "8002b"}));
  EXPECT_EQ(rules.stepSets[1].steps[0].step.ID, 8);
  EXPECT_EQ(rules.stepSets[1].steps[0].place.Text(), "t.rules:9");  // where the step is written
}

TEST(RuleData, UnreadableLinesAreRefusedWithFileLineAndReason) {
  struct Case {
    std::string text;
    const char* expected;
  };
  std::string thousandSteps = "steps 1\n";
  for (int i = 1; i <= 1000; ++i) thousandSteps += "step s" + std::to_string(i) + "\n";
  // Each expected text only has to occur in the message, so a message may go on past it. The line
  // named is the one that breaks the rule; for a duplicate, the first place is quoted as well.
  const Case cases[] = {
      {"set x", "t.rules:1: \"set\" needs its BH, a whole number"},
      {"set", "t.rules:1: \"set\" needs its BH"},
      {"\nsteps -1", "t.rules:2: \"steps\" needs its ID, a whole number from 0 to 2147482"},
      {"steps 2147483", "t.rules:1: \"steps\" needs its ID"},
      {"step a", "t.rules:1: \"step\" outside a \"steps\" block"},
      {"set 1\nstep a", "t.rules:2: \"step\" outside a \"steps\" block"},
      {"steps 1\nstep", "t.rules:2: \"step\" needs a name"},
      {"ID: 5", "t.rules:1: field ID outside a set or step"},
      {"steps 5\nRegExpStr: a", "t.rules:2: field RegExpStr before the first step of steps 5"},
      {"set 1\nFoo: x", "t.rules:2: Foo is not a field of a set (ID, PageLei, PageName"},
      {"steps 1\nstep a\nPageLei: W", "t.rules:3: PageLei is not a field of a step (RegExpOption"},
      {"set 1\nID:5", "t.rules:2: \"ID:\" must be followed by a blank"},
      {"set 1\nID: 5\n\nID: 6", "t.rules:4: ID given twice (first on line 2)"},
      {"set 1\nID: five", "t.rules:2: ID must be a whole number"},
      {"version: 1\nversion: 2", "t.rules:2: version given twice (first at t.rules:1)"},
      {"steps 5\nstep a\nstep a", "t.rules:3: step \"a\" is named twice in steps 5 (first on line 2)"},
      {"set 1\nhello world", "t.rules:2: cannot read this line"},
      {thousandSteps, "t.rules:1001: steps 1 has more than 999 steps"},
      {"include 4", "t.rules:1: \"include\" outside a \"steps\" block"},
      {"steps 1\ninclude x", "t.rules:2: \"include\" needs the ID of the steps it repeats"},
      {"steps 1 as 9", "t.rules:1: steps 9 are written nowhere"},
      {"steps 1\nstep a\ninclude 2\nsteps 2\ninclude 1", "t.rules:5: steps 1 include themselves"},
  };
  // Every case must throw ERuleDataError; a parse that returns counts as a failure.
  for (const Case& c : cases) {
    try {
      ParseRuleText(c.text, "t.rules");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ERuleDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(RuleData, LintNamesEveryFaultyRuleWithFileLineAndReason) {
  const std::string head = "version: 1\nset 1\nID: 5\nPageLei: A\nsteps 5\nstep a\n";  // step on line 6
  EXPECT_EQ(LintText(head + "RegExpRun: M\nVarNew: N\nRegExpStr: x\n"), std::vector<std::string>{});
  struct Case {
    std::string text;
    const char* expected;
  };
  // Run codes seen here: M, R, S, I, C and D. A pattern split by "&&&" is compiled one alternative
  // at a time, and an empty alternative at either end is its own fault. Sizes are counted in GBK
  // bytes, so seventeen Chinese characters take 34. A missing version has no line to name and is
  // reported as plain "rules:".
  const Case cases[] = {
      {head + "RegExpRun: M\nRegExpStr: (a", "t.rules:8: RegExpStr does not compile: TPerlRegEx.Compile() - Error in regex at offset"},
      {head + "RegExpRun: R\nRegExpStr: a&&&(b", "t.rules:8: RegExpStr alternative 2 does not compile"},
      {head + "RegExpRun: M\nRegExpStr: a&&&", "t.rules:8: RegExpStr has an empty \"&&&\" alternative"},
      {head + "RegExpRun: M\nRegExpStr: &&&a", "t.rules:8: RegExpStr has an empty \"&&&\" alternative"},
      // The step's flags: extended (4) makes "#" start a comment.
      {head + "RegExpRun: M\nRegExpStr: a #(", "t.rules:8: RegExpStr does not compile"},
      {head + "RegExpRun: I\nRepStr: [b", "t.rules:8: RepStr does not compile"},
      {head + "RegExpRun: C\nRepStr: b&&&", "t.rules:8: RepStr has an empty \"&&&\" alternative"},
      {head + "RegExpRun: D\nRegExpStr: <tr>.*?</tr>##", "t.rules:8: RegExpStr has an empty block pattern beside \"##\""},
      {head + "RegExpRun: D\nRegExpStr: a##(b", "t.rules:8: RegExpStr does not compile"},
      {head + "RegExpOption: D\nRegExpStr: (", "t.rules:8: RegExpStr does not compile"},
      {head + "RegExpOption: E\nRegExpStr: x&&&", "t.rules:8: RegExpStr has an empty"},
      {head + "RegExpRun: S\nRepStr: 3\nRegExpStr: (", "t.rules:9: RegExpStr does not compile"},
      {head + "RegExpRun: X", "t.rules:7: RegExpRun \"X\" is not a run code"},
      {head + "RegExpRun: MI", "t.rules:7: RegExpRun \"MI\" is not a run code"},
      {head + "RegExpRun: R\nVarNew: F", "t.rules:8: VarNew \"F\" is neither \"N\", empty, nor a whole number"},
      {head + "RegExpRun: M\nVarNew: 2x", "t.rules:8: VarNew \"2x\" is neither \"N\", empty, \"F\" nor a whole number"},
      {head + "RegExpRun: S\nRepStr: x", "t.rules:8: RepStr \"x\" of an S step is not a whole number of pieces"},
      {head + "RegExpRun: S\nRepStr:", "t.rules:8: RepStr \"\" of an S step"},
      {head + "RegExpRun: S\nRepStr: 2\nResultName: 姓名;手机", "t.rules:9: ResultName: \"手机\" after the last \";\" is never used"},
      {head + "RegExpRun: M\nResultName: 姓名😀;", "t.rules:8: ResultName holds characters GBK cannot hold"},
      {head + "RegExpRun: M\nRegExpOption: " + std::string(33, '1'), "t.rules:8: RegExpOption takes 33 bytes in GBK, more than its field's 32"},
      {"version: 1\nset 1\nID: 5\nPageLei: A\nPageName: 一二三四五六七八九十一二三四五六七\nsteps 5",
       "t.rules:5: PageName takes 34 bytes in GBK, more than its field's 32"},
      {"version: 1\nset 1\nID: 5\nPageLei: w\nsteps 5", "t.rules:4: PageLei \"w\" is not a page class (W, E, D or A)"},
      {"version: 1\nset 1\nID: 5\nsteps 5", "t.rules:2: PageLei \"\" is not a page class"},
      {"version: 1\nset 1\nID: 5\nPageLei: A\nPageUrl: a&&&\nsteps 5", "t.rules:5: PageUrl has an empty \"&&&\" alternative"},
      {"version: 1\nset 1\nID: 5\nPageLei: A\nPageTjStr2: (\nsteps 5", "t.rules:5: PageTjStr2 does not compile"},
      {"version: 1\nset 1\nPageLei: A\nsteps 5", "t.rules:2: set 1 has no ID"},
      {"version: 1\nset 1\nID: 6\nPageLei: A\nsteps 5", "t.rules:3: set 1 names steps 6, which the rules do not hold"},
      {"version: 1\nset 1\nID: 5\nPageLei: A\nset 1\nID: 5\nPageLei: E\nsteps 5", "t.rules:5: set 1 given twice (first at t.rules:2)"},
      {"version: 1\nsteps 5\nsteps 5", "t.rules:3: steps 5 given twice (first at t.rules:2)"},
      {"set 1\nID: 5\nPageLei: A\nsteps 5", "rules: no \"version: <number>\" line"},
      {"version: 1.2.3", "t.rules:1: version \"1.2.3\" is not a number such as 1 or 3.77"},
      {"version: " + std::string(21, '1'), "t.rules:1: version takes 21 bytes in GBK"},
  };
  // Each case only has to appear somewhere among all the problems found for its text.
  for (const Case& c : cases) {
    const std::string problems = Joined(LintText(c.text));
    EXPECT_NE(problems.find(c.expected), std::string::npos) << "expected: " << c.expected << "\ngot: " << problems;
  }
  // The same pattern compiles with the extended flag, "&&&" is plain text to a
  // split, and "F" is read by a match step.
  EXPECT_EQ(LintText(head + "RegExpRun: M\nRegExpOption: 4\nRegExpStr: a #(\nVarNew: F"), std::vector<std::string>{});
  // In an S step, "&&&" is not split into alternatives, and a RepStr of -1 passes the piece-count
  // check.
  EXPECT_EQ(LintText(head + "RegExpRun: S\nRepStr: -1\nRegExpStr: &&&\nVarNew: 2"), std::vector<std::string>{});
  // An IC step accepts any VarNew.
  EXPECT_EQ(LintText(head + "RegExpRun: IC\nResultName: 姓名;\nVarNew: whatever"), std::vector<std::string>{});
}

// The hook sees each ResultName item once for every set that uses the steps, here class A and
// class E. The call tells it the item's kind, list mode and page class. A non-empty answer becomes
// a problem that quotes the item.
TEST(RuleData, LabelItemsReachTheHookWithHowTheyAreHandedOver) {
  std::vector<std::string> seen;
  TRuleLintHooks hooks;
  hooks.labelItem = [&](const TLabelItem& item) {
    seen.push_back(std::string(item.text) + "|" + std::to_string(static_cast<int>(item.kind)) + "|" +
                   (item.listMode ? "list" : "value") + "|" + std::string(1, item.pageClass));
    // Only "坏;" is refused, so exactly one problem is expected.
    return item.text == "坏;" ? std::string("no such label") : std::string();
  };
  const std::string text =
      "version: 1\n"
      "set 1\nID: 5\nPageLei: A\n"
      "set 2\nID: 5\nPageLei: E\n"
      "steps 5\n"
      "step m\nRegExpRun: M\nRegExpOption: F\nResultName: ` 姓名; `\n"
      "step s\nRegExpRun: S\nRepStr: 2\nResultName: 坏;NN1:2@地址;\n"
      "step e\nRegExpOption: E\nResultName: FF1@;LL2@;\n"
      "step g\nRegExpOption: G\nResultName: MM1:1@手机;\n";
  const std::vector<std::string> problems = LintText(text, hooks);
  EXPECT_EQ(problems, std::vector<std::string>{"t.rules:16: ResultName item \"坏;\": no such label"});
  // Kinds as they arrive: 0 for the items of the list-mode step (option F), 1 for S pieces, 2 for
  // option-E items, 3 for option G. The backtick blanks around 姓名; are gone. The G item arrives
  // without its "@手机;" part.
  const std::vector<std::string> expected = {
      "姓名;|0|list|A",      "姓名;|0|list|E",      "坏;|1|value|A",  "坏;|1|value|E",
      "NN1:2@地址;|1|value|A", "NN1:2@地址;|1|value|E", "FF1@;|2|value|A", "FF1@;|2|value|E",
      "LL2@;|2|value|A",     "LL2@;|2|value|E",     "MM1:1|3|value|A", "MM1:1|3|value|E",
  };
  EXPECT_EQ(seen, expected);
}

TEST(RuleData, DeliveredChecksKeepTheSwitchedSetsAsTheMaintenancePageRestoresThem) {
  // DeliveredRuleSets()[0] describes a set the maintenance page restores. A set with its BH must
  // name its step set as ID and carry its two page tests exactly.
  const DeliveredRuleSet& restored = DeliveredRuleSets()[0];
  const std::string set = "version: 1\nset " + std::to_string(restored.bh) + "\nPageLei: E\nID: ";
  const std::string steps = "steps " + std::to_string(restored.stepSet) + "\nstep a\nRegExpStr: x\n";
  const std::string tests = "\nPageTjStr1: " + restored.pageTest1 + "\nPageTjStr2: " + restored.pageTest2 + "\n";
  EXPECT_EQ(LintText(set + std::to_string(restored.stepSet) + tests + steps, DeliveredLintHooks()), std::vector<std::string>{});
  const std::vector<std::string> problems =
      LintText(set + std::to_string(restored.stepSet) + "\nPageTjStr1: <h2>订单信息</h2>\n" + steps, DeliveredLintHooks());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("t.rules:2: set 2 must carry the step set and page tests the maintenance page restores"),
            std::string::npos);
}

TEST(RuleData, DeliveredChecksKnowTheLabelsAndRangeCodes) {
  // Steps 5 run for a class-E set, steps 6 for a class-A set; the step field is on line 11.
  const auto problems = [](int id, const std::string& step) {
    const std::string text = "version: 1\nset 1\nID: 5\nPageLei: E\nset 3\nID: 6\nPageLei: A\nsteps " +
                             std::to_string(id) + "\nstep a\n" + step + (id == 5 ? "steps 6\n" : "steps 5\n");
    return Joined(LintText(text, DeliveredLintHooks()));
  };
  // The delivered checks accept range items such as NN2:3, MM1:1, FF1, LL1 and LC2:1. Class E
  // takes list-mode labels; class A takes only order-head labels as single values.
  const std::string good[][2] = {
      {"5", "RegExpRun: M\nResultName: 天猫收货;\n"},
      {"5", "RegExpRun: M\nRegExpOption: F\nResultName: 商品名称;\n"},
      {"5", "RegExpRun: S\nRepStr: 3\nResultName: 姓名;NN2:3@地址;邮编;\n"},
      {"5", "RegExpRun: S\nRegExpOption: F\nRepStr: 2\nResultName: 商品名称;件数;\n"},
      {"5", "RegExpOption: G\nResultName: MM1:1@手机;\n"},
      {"5", "RegExpOption: E\nResultName: FF1@;LC2:1，;\n"},
      {"6", "RegExpRun: R\nResultName: 地址;\n"},
      {"6", "RegExpRun: S\nRepStr: 3\nResultName: 姓名;手机;LL1@地址;\n"},
  };
  for (const auto& [id, step] : good) EXPECT_EQ(problems(std::stoi(id), step), "") << step;
  struct Case {
    int id;
    std::string step;
    const char* expected;
  };
  // Each bad case is refused with a reason: an unknown label, a label outside the item lists in
  // list mode, a malformed range code, a range item in a list-mode split, or a class-A rule
  // broken.
  const Case bad[] = {
      {5, "RegExpRun: M\nResultName: 收件人;\n", "t.rules:11: ResultName item \"收件人;\": not a label of the order form"},
      {5, "RegExpRun: M\nResultName: ;\n", "item \";\": not a label of the order form"},
      {5, "RegExpRun: M\nRegExpOption: FD\nResultName: 姓名;\n", "item \"姓名;\": not a label of the order form's item lists"},
      {5, "RegExpRun: S\nRepStr: 2\nResultName: 姓名;XX1@地址;\n",
       "item \"XX1@地址;\": range code \"XX1\" is not FFn, FLn, LLn, NNa:b, MMa:b or LCc:a"},
      {5, "RegExpRun: S\nRegExpOption: F\nRepStr: 2\nResultName: NN1:2@商品名称;\n",
       "a list-mode split takes plain labels, not range items"},
      {5, "RegExpOption: E\nResultName: FF@;\n", "range code \"FF\" is not"},
      {5, "RegExpOption: G\nResultName: NN1@手机;\n", "range code \"NN1\" is not"},
      {6, "RegExpRun: M\nResultName: 天猫收货;\n", "item \"天猫收货;\": class-A sets may use only the labels an order-head record takes"},
      {6, "RegExpRun: S\nRepStr: 2\nResultName: 姓名;NN1:2@单位;\n", "item \"NN1:2@单位;\": class-A sets may use only"},
      {6, "RegExpRun: I\nRegExpOption: F\nResultName: 姓名;\n", "class-A sets hand over single values, not lists"},
  };
  for (const Case& c : bad) {
    const std::string found = problems(c.id, c.step);
    EXPECT_NE(found.find(c.expected), std::string::npos) << "expected: " << c.expected << "\ngot: " << found;
  }
}

// a.rules is read before b.rules, so the version comes from a.rules and each place names its own
// file. notes.txt is ignored.
TEST(RuleData, FoldersReadInNameOrderAndLoadRefusesEveryProblem) {
  TempFolder folder;
  WriteFile(folder / "b.rules", "set 1\nID: 5\nPageLei: A\n");
  WriteFile(folder / "a.rules", "version: 4\nsteps 5\nstep x\nRegExpRun: M\n");
  WriteFile(folder / "notes.txt", "not rules");
  const TRuleData rules = LoadRuleFolder(folder.str());
  EXPECT_EQ(rules.version, "4");
  ASSERT_EQ(rules.sets.size(), 1u);
  EXPECT_EQ(rules.sets[0].place.Text(), folder / "b.rules" + ":1");
  EXPECT_EQ(rules.stepSets[0].place.Text(), folder / "a.rules" + ":2");

  WriteFile(folder / "c.rules", "set 2\nID: 9\nPageLei: Q\n");
  // Load runs lint over the whole folder and throws one error whose message holds every problem,
  // one per line, in line order.
  try {
    LoadRuleFolder(folder.str());
    ADD_FAILURE() << "accepted";
  } catch (const ERuleDataError& e) {
    EXPECT_EQ(std::string(e.what()), folder / "c.rules" + ":2: set 2 names steps 9, which the rules do not hold\n" +
                                         folder / "c.rules" + ":3: PageLei \"Q\" is not a page class (W, E, D or A)");
  }
  // "ID 9" has no colon, so the parse throws before lint runs. A folder that does not exist is
  // refused by ReadRuleFolder itself.
  WriteFile(folder / "c.rules", "set 2\nID 9\n");
  EXPECT_THROW(LoadRuleFolder(folder.str()), ERuleDataError);
  EXPECT_THROW(ReadRuleFolder(folder / "missing"), ERuleDataError);
}

// Parse, write to the database, read back and dump must give kCanonical again, with every escaped
// character, backtick and Chinese text intact. The third step compares equal field by field, and
// its BH is rebuilt as 7 × 1000 + 3.
TEST(RuleData, SourceThroughTheDatabaseDumpsToTheSameText) {
  const TRuleData source = ParseRuleText(kCanonical, "canonical.rules");
  EXPECT_EQ(LintRuleData(source), std::vector<std::string>{});
  TempFolder folder;
  // The database is written with RegulationDatabaseSchema and read back with
  // FixedDatabasePassword.
  const std::string path = folder / "regulation.tdb";
  WriteDeliveredDatabase(RegulationDatabaseSchema(), path, source);
  const TRuleData rows = ReadRuleRows(path, FixedDatabasePassword());
  EXPECT_EQ(DumpRuleText(rows), kCanonical);
  ASSERT_EQ(rows.stepSets.size(), 1u);
  EXPECT_EQ(rows.stepSets[0].steps[2].step, source.stepSets[0].steps[2].step);
  EXPECT_EQ(rows.stepSets[0].steps[2].step.BH, 7003);
}

// A value holding "\n" cannot sit on one line, so the dump throws. A tab and a lone "\r" are
// written in a form that parsing turns back into the same value.
TEST(RuleData, DumpRefusesWhatALineCannotCarry) {
  TRuleData rules = ParseRuleText("version: 1\nsteps 4\nstep a\n", "t.rules");
  rules.stepSets[0].steps[0].step.RepStr = "a\nb";
  EXPECT_THROW(DumpRuleText(rules), ERuleDataError);
  rules.stepSets[0].steps[0].step.RepStr = "\ta\r";
  EXPECT_EQ(ParseRuleText(DumpRuleText(rules), "d.rules").stepSets[0].steps[0].step.RepStr, "\ta\r");
}

}  // namespace
}  // namespace quillo
