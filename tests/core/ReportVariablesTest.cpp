// The report variables: blocks by letter, the print options, address words,
// weight with the default weight, contents lines, the sales amount, dates.
#include <stdexcept>

#include "DataModuleFixture.h"
#include "OrderListStub.h"
#include "core/datamodule/ReportVariables.h"
#include "platform/text/DateTime.h"

namespace quillo::datamtest {
namespace {

// Fixture that fills every edit and memo of the main form with a non-empty value before each test.
// That way an empty variable can only mean that its print box, or the letter, held it back.
// program.CurBH is 7, so 编号 reads "7" whenever no row is given.
class ReportVariablesTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    main.CNameEdit.SetText("李寄");
    main.CMarkEdit.SetText("李");
    // The send date and the order date differ by one day, so a test can tell 寄件日期 from 订单时间.
    main.JJDate.SetDateTime(EncodeDate(2024, 5, 2));
    main.OrderDate.SetDateTime(EncodeDate(2024, 5, 1));
    main.NameEdit.SetText("张三");
    main.AddressEdit.SetText("浙江 杭州 西湖 文三路1号");
    main.MDDEdit.SetText("杭州");
    main.DWEdit.SetText("某公司");
    main.CodeEdit.SetText("310000");
    main.JSEdit.SetText("2");
    // A zero weight leaves 重量 to program.DefZL: it is "" while DefZL is unset and "1" once DefZL
    // is "1".
    main.WeightEdit.SetText("0");
    main.TJEdit.SetText("3");
    // The memo ends with a line break, so a separator test can show whether the trailing break
    // survives.
    main.SPNameMemo.SetText("杯子\r\n碗\r\n盘\r\n");
    main.BJFEdit.SetText("1");
    main.YFEdit.SetText("12");
    main.CustMemo.SetText("快点");
    main.CGGMemo.SetText("好评");
    // With no lines in FHDataSet, the sales amount falls back to this edit, read as a number:
    // "88.50" prints as "88.5".
    main.JEEdit.SetText("88.50");
    program.CurBH = 7;
  }

  // name -> text; date values as "yyyy-mm-dd", an empty date as "".
  std::map<std::string, std::string> Vars(const std::string& letter, const TDataSet* row = nullptr,
                                          const TOrderListLink* list = nullptr) {
    std::map<std::string, std::string> out;
    // order is cleared on each call, so after a call it lists the last build only. Category
    // entries appear there in brackets and never reach the returned map.
    order.clear();
    for (const TReportVariable& v : BuildReportVariables(main, program, row, letter, list)) {
      order.push_back(v.isCategory ? "[" + v.name + "]" : v.name);
      if (v.isCategory) continue;
      // Date variants go through one fixed day format, so the expectations read as plain dates.
      // Every other variant uses ToString.
      out[v.name] = v.value.VarType() == TVarType::varDate ? FormatDateTime("yyyy-mm-dd", v.value.ToDateTime()) : v.value.ToString();
    }
    return out;
  }
  // The names from the last Vars call, in build order, with each category written as "[name]". It
  // lets tests check what comes first.
  std::vector<std::string> order;
};

// Under "A", each of the eleven optional values stays empty while its print box is unchecked.
// Under "B", all of them print whatever the boxes say.
TEST_F(ReportVariablesTest, OptionalValuesFollowTheBoxesUnderAAndAllPrintUnderB) {
  const char* optional[] = {"寄件人签名", "目的地", "收件人单位", "收件人邮编", "件数", "体积",
                            "内件详情", "保价费", "运费", "客户留言", "广告语"};
  auto a = Vars("A");
  for (const char* name : optional) EXPECT_EQ(a[name], "") << name;
  EXPECT_EQ(a["重量"], "");  // no default weight
  EXPECT_EQ(a["显示寄件日期"], "N");
  EXPECT_EQ(a["收件人姓名"], "张三");
  EXPECT_EQ(a["编号"], "7");
  EXPECT_EQ(a["寄件日期"], "2024-05-02");
  EXPECT_EQ(a["订单时间"], "2024-05-01");
  // 44 = 10 sender variables + 34 receiver and order variables. Categories are not counted because
  // Vars leaves them out of the map.
  EXPECT_EQ(a.size(), 44u);  // 10 sender, 34 receiver and order

  program.DefZL = "1";
  EXPECT_EQ(Vars("A")["重量"], "1");

  auto b = Vars("B");
  for (const char* name : optional) EXPECT_NE(b[name], "") << name;
  EXPECT_EQ(b["显示寄件日期"], "N");
  // Checking PNCB3 and PNCB8 turns 显示寄件日期 to "Y" and lets WeightEdit's 2.5 through instead of the
  // default weight.
  main.PNCB3.SetChecked(true);
  main.PNCB8.SetChecked(true);
  main.WeightEdit.SetText("2.5");
  auto checked = Vars("A");
  EXPECT_EQ(checked["显示寄件日期"], "Y");
  EXPECT_EQ(checked["重量"], "2.5");
  // An empty letter yields no variables at all, while the letters below throw
  // std::invalid_argument.
  EXPECT_EQ(Vars("").size(), 0u);
  // Only the three kinds: a lower-case letter or a pair is a caller's mistake.
  for (const char* letter : {"a", "AB", "X"}) EXPECT_THROW(Vars(letter), std::invalid_argument) << letter;
}

// Under "T", the 统计信息 category comes first. Without an order list, only the 10 sender variables
// follow and no receiver ones.
TEST_F(ReportVariablesTest, StatisticsComeFirstUnderTheirCategoryAndOnlyWithTheOrderList) {
  auto alone = Vars("T");
  EXPECT_EQ(order.front(), "[统计信息]");
  EXPECT_EQ(alone.size(), 10u);  // the sender block only
  EXPECT_EQ(alone["寄件人签名"], "李");
  EXPECT_EQ(alone.count("收件人姓名"), 0u);

  OrderListStub list;
  list.filter = {EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), "已打印", "中通", "淘宝", "小王", "红"};
  auto with = Vars("T", nullptr, &list);
  // 18 = the 10 sender variables + 8 statistics taken from the list's filter. The two dates come
  // back in yyyy-mm-dd form.
  EXPECT_EQ(with.size(), 18u);
  EXPECT_EQ(with["统计起始日期"], "2024-05-01");
  EXPECT_EQ(with["统计终止日期"], "2024-05-31");
  EXPECT_EQ(with["统计打印类别"], "已打印");
  EXPECT_EQ(with["统计数据来源"], "淘宝");
  EXPECT_EQ(with["统计网店用户名"], "淘宝");
  // The statistics belong to "T" only: passing the list under "A" adds none.
  EXPECT_EQ(Vars("A", nullptr, &list).count("统计快递公司"), 0u);
}

// The cases show the blank-separated words before the last one filling province, city and district
// in that order. A two-word address fills only the province, and an address with no blank fills
// nothing.
TEST(ReportVariableRules, AddressWordsAndContentLines) {
  struct Case {
    const char* address;
    TAddressWords words;
  };
  for (const Case& c : std::vector<Case>{{"浙江 杭州 西湖 文三路", {"浙江", "杭州", "西湖"}},
                                         {"浙江 杭州", {"浙江", "", ""}},
                                         {"浙江杭州", {"", "", ""}},
                                         {"", {"", "", ""}}}) {
    const TAddressWords w = SplitAddressWords(c.address);
    EXPECT_EQ(w.province + "|" + w.city + "|" + w.district,
              c.words.province + "|" + c.words.city + "|" + c.words.district)
        << c.address;
  }
  struct Join {
    const char* text;
    const char* separator;
    const char* joined;
  };
  // Lines split at "\r\n", "\n" or "\r" and are trimmed, and a trailing break adds no empty line.
  // An empty or all-blank separator returns the text untouched, breaks included.
  for (const Join& j : std::vector<Join>{{"a\r\nb\r\nc", ",", "a,b,c"},
                                        {" a \r\n b\r\nc\r\n", "/", "a/b/c"},  // a trailing break adds no line
                                        {"a\r\nb", "   ", "a\r\nb"},          // blank separator: unchanged
                                        {"a\r\nb", "", "a\r\nb"},
                                        {"a\nb\rc", " | ", "a | b | c"},
                                        {"", ",", ""}}) {
    EXPECT_EQ(JoinLinesWith(j.text, j.separator), j.joined) << j.text;
  }
}

// PNCB4 lets 内件详情 print. Its lines are joined with XQFGEdit's text, and a blank separator leaves
// the memo exactly as typed.
TEST_F(ReportVariablesTest, ContentsJoinWithTheSeparatorEdit) {
  main.PNCB4.SetChecked(true);
  main.XQFGEdit.SetText(";");
  EXPECT_EQ(Vars("A")["内件详情"], "杯子;碗;盘");
  main.XQFGEdit.SetText(" ");
  EXPECT_EQ(Vars("A")["内件详情"], "杯子\r\n碗\r\n盘\r\n");
}

// The sales amount is the sum of FHDataSet's JE values when that sum is non-zero, otherwise JEEdit
// read as a number. Text that is not a number gives "0". One line with JE 12.25 takes over from
// JEEdit's 88.50.
TEST_F(ReportVariablesTest, SalesAmountFromTheLinesElseJEEditAndFromARowItsSJE) {
  EXPECT_EQ(Vars("A")["销售金额"], "88.5");  // the lines sum to 0
  main.JEEdit.SetText("abc");
  EXPECT_EQ(Vars("A")["销售金额"], "0");
  dm->FHDataSet.Append();
  dm->FHDataSet.FieldByName("XH").SetAsInteger(1);
  dm->FHDataSet.FieldByName("JE").SetAsFloat(12.25);
  dm->FHDataSet.Post();
  EXPECT_EQ(Vars("A")["销售金额"], "12.25");
}

// With a row, the receiver and order values come from its fields. A zero SWeight still falls back
// to DefZL "1", while a zero SJE stays "0". 编号 is the row's BH, and the date fields the row leaves
// unset print as "".
TEST_F(ReportVariablesTest, ARowGivesItsFieldsAndNullDatesPrintEmpty) {
  const int32_t bh = Add("fhm", {{"SName", "王五"}, {"SAddress", "上海 浦东"}, {"SWeight", 0}, {"SJE", 0},
                                 {"SKDDH", "123"}});
  program.DefZL = "1";
  auto row = Table("fhm", "BH=" + std::to_string(bh));
  auto v = Vars("B", row.get());
  EXPECT_EQ(v["收件人姓名"], "王五");
  EXPECT_EQ(v["省"], "上海");
  EXPECT_EQ(v["市"], "");
  EXPECT_EQ(v["重量"], "1");
  EXPECT_EQ(v["销售金额"], "0");  // the row's SJE, not JEEdit
  EXPECT_EQ(v["编号"], std::to_string(bh));
  EXPECT_EQ(v["快递单号"], "123");
  EXPECT_EQ(v["寄件日期"], "");
  EXPECT_EQ(v["订单时间"], "");
  EXPECT_EQ(v["寄件人姓名"], "李寄");  // the sender never comes from the row

  // Setting SJJDate on the row makes 寄件日期 follow it; the form's JJDate is not used.
  row->Edit();
  row->FieldByName("SJJDate").SetAsDateTime(EncodeDate(2024, 6, 3));
  row->Post();
  EXPECT_EQ(Vars("B", row.get())["寄件日期"], "2024-06-03");
}

}  // namespace
}  // namespace quillo::datamtest
