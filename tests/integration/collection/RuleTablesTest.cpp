/*
 * Tests how rule sets are chosen and read from the Regm and Regd tables. Each set row gives a
 * class, an address, two tests and a test kind; GetMBH returns the ID and a source name of the
 * first row by BH whose tests pass on a capture, or an empty string, and ReadRuleSteps returns one
 * set's steps from Regd in BH order.
 */
#include "integration/collection/RuleTables.h"

#include "core/DataModuleFixture.h"

namespace quillo {
namespace {

class RuleTablesTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Both tables are emptied so each test sees only the rows it adds.
    Table("Regm")->EmptyTable();
    Table("Regd")->EmptyTable();
  }

  void AddSet(int bh, int id, const char* lei, const char* name, const char* url, const char* test1,
              const char* test2, const char* kind) {
    // BH sets the testing order, and ID is what the choice returns.
    Add("Regm", {{"BH", bh}, {"ID", id}, {"PageLei", lei}, {"PageName", name}, {"PageUrl", url},
                 {"PageTjStr1", test1}, {"PageTjStr2", test2}, {"PageTjLei", kind}});
  }
};

TEST_F(RuleTablesTest, TheFirstSetOfTheCapturesClassThatPassesItsTests) {
  // Written out of BH order.
  AddSet(40, 4, "W", "taobao淘宝分销", "detail", "", "", "X");  // another kind: the address alone
  AddSet(35, 5, "E", "ecshop", "收货人", "", "", "X");          // passes too, but a larger BH
  AddSet(30, 3, "e", "paipai", "nomatch", "收货人", "", "");     // empty kind: the first test alone
  AddSet(50, 6, "E", "youa", "地址", "地址", "", "A");            // "A" with an empty second test never wins
  AddSet(60, 7, "E", "shopex", "地址", "地址", "电话", "A");
  AddSet(70, 8, "E", "易趣", "订单", "x1", "订单号", "O");
  AddSet(80, 9, "E", "", "", "", "", "");                         // nothing to test: never wins
  AddSet(10, 10, "D", "alibaba", "consign", "", "", "X");
  AddSet(20, 11, "A", "剪切板", "", "^张三", "", " ");            // a blank kind is empty once trimmed

  struct Case {
    const char* text;
    const char* choice;
  };
  // Each choice is the chosen ID, '#', and a source name; an empty choice means no set passed.
  const Case cases[] = {
      {"KVSOFTALLWEBSx/detailKVSOFTALLWEBE<p>", "4#淘宝"},
      {"KVSOFTIE9Sx/detailKVSOFTIE9E收货人", "3#拍拍"},
      {"KVSOFTIE9SuKVSOFTIE9E地址电话", "7#SHOPEX"},
      {"KVSOFTIE9SuKVSOFTIE9E地址", ""},
      {"KVSOFTIE9Su订单KVSOFTIE9E订单号", "8#易趣"},
      {"KVSOFTIE9Su订单KVSOFTIE9E", ""},
      {"DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE", "10#alibaba"},
      {"  张三，13800000000  ", "11#复制"},
      {"李四，13800000000", ""},
      // Two pairs: W is tested first.
      {"KVSOFTIE9Sx收货人KVSOFTIE9E KVSOFTALLWEBSdetailKVSOFTALLWEBE", "4#淘宝"},
      // A page dump is plain text to the rules.
      {"QMVRRALLWEBSdetailQMVRRALLWEBE张三", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMBH(*dm, c.text), c.choice) << c.text;
    EXPECT_FALSE(dm->MD.Active());
  }
}

TEST_F(RuleTablesTest, NoRowsOrNoTableChooseNothing) {
  EXPECT_EQ(GetMBH(*dm, "KVSOFTIE9SuKVSOFTIE9E收货人"), "");
  // With the rule file gone too, the choice stays empty instead of failing, and no steps are read.
  std::filesystem::remove(Path(kRegulationFile));
  EXPECT_EQ(GetMBH(*dm, "KVSOFTIE9SuKVSOFTIE9E收货人"), "");
  EXPECT_TRUE(ReadRuleSteps(*dm, 1).empty());
  EXPECT_FALSE(dm->MD.Active());
}

TEST_F(RuleTablesTest, TheStepsOfOneSetInBHOrder) {
  const auto step = [this](int id, int bh, const char* pattern) {
    Add("Regd", {{"ID", id}, {"BH", bh}, {"RegExpOption", "F"}, {"RegExpStr", pattern}, {"RegExpRun", "M"},
                 {"RepStr", "3"}, {"ResultName", "姓名;"}, {"VarNew", "N"}});
  };
  step(2, 2002, "b");
  step(1, 1001, "x");
  step(2, 2001, "a");
  step(2, 2003, "c");
  // Set 2's rows come back ordered by BH 2001, 2002, 2003 although added out of order, and set 1's
  // row stays out.
  const std::vector<TRuleStep> steps = ReadRuleSteps(*dm, 2);
  ASSERT_EQ(steps.size(), 3u);
  // The fields follow Regd's columns: ID, BH, RegExpOption, RegExpStr, RegExpRun, RepStr,
  // ResultName, VarNew.
  EXPECT_EQ(steps[0], (TRuleStep{2, 2001, "F", "a", "M", "3", "姓名;", "N"}));
  EXPECT_EQ(steps[1].RegExpStr, "b");
  EXPECT_EQ(steps[2].RegExpStr, "c");
  EXPECT_FALSE(dm->DD.Active());
  // A set with no rows gives no steps.
  EXPECT_TRUE(ReadRuleSteps(*dm, 3).empty());
}

}  // namespace
}  // namespace quillo
