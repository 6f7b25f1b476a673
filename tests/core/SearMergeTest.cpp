// The order list's merge: the ticked orders become one new order with the
// address picked in the merge window, their amounts summed, their texts
// joined, every line renumbered; the merged orders and lines go.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/HandHB.h"

namespace quillo {
namespace {

using datamtest::Row;

// Adds helpers over the shared order-list fixture: orders dated today, a list opened with its
// orders ticked, a scripted merge window and a reader for the merged fhm row.
class SearMerge : public datamtest::SearTest {
 protected:
  // Any SJJDate in row is overwritten with today before StoreOrder saves the order and its detail
  // lines; the tests use the returned value as the order's BH.
  int32_t Order(Row row, const std::vector<std::string>& lines) {
    row["SJJDate"] = Variant::FromDateTime(Today());
    return StoreOrder(row, lines);
  }
  TSearFormState& ListAndTickAll() {
    TSearFormState& s = OpenAndShow();
    // CkyBtnClick ticks the listed orders; without ticks the merge button stops at a message and
    // opens no window, as the last merge test shows.
    s.CkyBtnClick();
    return s;
  }
  // The merge window: checks its message, picks the row of bh, presses OK.
  ScriptedDialogs::Action Pick(int32_t bh, std::string message) {
    // The captures are by value because the action runs later, when the merge window is shown.
    // ASSERT_TRUE returns from this lambda only, so if bh is not among the rows OK is never
    // pressed.
    return [bh, message](TFormState& f) {
      auto& window = dynamic_cast<THandHBFormState&>(f);
      EXPECT_EQ(window.MesLab.Caption(), message);
      // Every caller merges exactly three orders, so the window lists three rows.
      EXPECT_EQ(window.HandFHMQ.RecordCount(), 3);
      ASSERT_TRUE(window.HandFHMQ.Locate("BH", Variant(int(bh)), {}));
      // After Locate the address label must show the picked row's SAddress, the address the merged
      // order takes.
      EXPECT_EQ(window.DBText1.Caption(), window.HandFHMQ.FieldByName("SAddress").AsString());
      f.Click("OKBtn");
    };
  }
  std::string Merged(const char* fields) {
    std::vector<std::string> names;
    std::string f = fields;
    // Splits at each comma: for "SWeight,SJE" the loop pushes "SWeight" and erases through the
    // comma, leaving "SJE" for the push after the loop. Rows joins a row's fields with '|', and
    // [0] is the first fhm row, which after a merge is the only one.
    for (size_t at; (at = f.find(',')) != std::string::npos; f.erase(0, at + 1)) names.push_back(f.substr(0, at));
    names.push_back(f);
    return Rows("fhm", "", names)[0];
  }
};

TEST_F(SearMerge, ThreeOrdersBecomeOneWithThePickedAddress) {
  // a's goods text already ends in CRLF and c has none, so the joined SSPName below shows neither
  // a doubled line break nor an empty line.
  const int32_t a = Order({{"SName", "甲"}, {"SDW", "buyer"}, {"SAddress", "地址一"}, {"SWeight", 1.5},
                           {"SOrderID", "A"}, {"SKDD", "申通"}, {"SFKTYPE", "在线"}, {"SCust", "留言一"},
                           {"SSPName", "毛衣\r\n"}, {"SJE", 10.0}, {"DASOURCE", "淘宝"}},
                          {"a1", "a2"});
  const int32_t b = Order({{"SName", "乙"}, {"SDW", "other"}, {"SAddress", "地址二"}, {"SWeight", 2.0},
                           {"SOrderID", "B"}, {"SKDD", ""}, {"SFKTYPE", ""}, {"SCust", ""}, {"SSPName", "帽子"},
                           {"SJE", 5.5}, {"DASOURCE", "拍拍"}, {"YDY", true}},
                          {"b1"});
  const int32_t c = Order({{"SName", "丙"}, {"SDW", "buyer"}, {"SAddress", "地址一"}, {"SWeight", 0.0},
                           {"SOrderID", "C"}, {"SKDD", "中通"}, {"SFKTYPE", "货到付款"}, {"SCust", "留言三"},
                           {"SJE", 1.0}},
                          {"c1"});
  TSearFormState& s = ListAndTickAll();

  // Cancel: nothing changes.
  dialogs.Expect("THandHBForm", {ScriptedDialogs::Click("CloseBtn")});
  s.HBBtnClick();
  EXPECT_EQ(OrderCount(), 3u);

  // The nicks differ (buyer, other, buyer) and so do the addresses, so both parts of
  // MergeDifferenceText appear. Picking b gives the merged order b's name, nick, address and
  // source.
  dialogs.Expect("THandHBForm", {Pick(b, "勾选的订单中含不同的买家昵称 不同收货地址")});
  prompts.ExpectMessage("手动合并成功");
  s.HBBtnClick();
  ASSERT_EQ(OrderCount(), 1u);
  EXPECT_EQ(Merged("SName,SDW,SAddress,DASOURCE"), "乙|other|地址二|拍拍");
  // SJE sums 10 + 5.5 + 1 = 16.5.
  EXPECT_EQ(Merged("SWeight,SJE"), "3.5|16.5");  // 1.5 kg + 2 kg
  // Order IDs are joined with ';' over all three; the remarks are joined with a space and b's
  // empty one is skipped.
  EXPECT_EQ(Merged("SOrderID,SCust"), "A;B;C|留言一 留言三");
  EXPECT_EQ(Merged("SSPName"), "毛衣\r\n帽子\r\n");
  EXPECT_EQ(Merged("SKDD,SFKTYPE"), "中通|货到付款");  // the highest BH's
  // b was printed (YDY) yet the merged order is not: a state stays only when every merged order
  // had it.
  EXPECT_EQ(Merged("SEL,YDY,YFH"), "False|False|False");
  const int32_t merged = std::stoi(Merged("BH"));
  // The merge makes a new order with a fresh BH above every merged one rather than reusing one of
  // them.
  EXPECT_GT(merged, c);
  // Lines are renumbered 1 to 4 following the orders a, b, c and each order's own line order.
  EXPECT_EQ(StoredLines(merged), (std::vector<std::string>{"1|a1", "2|a2", "3|b1", "4|c1"}));
  EXPECT_EQ(Rows("fhd", "", {"BH"}).size(), 4u);
  // Besides the four renumbered lines, fhd keeps nothing under the old BHs.
  for (int32_t gone : {a, b, c}) EXPECT_TRUE(Rows("fhd", "BH=" + std::to_string(gone), {"ID"}).empty());
  // The list is left standing on the merged order.
  EXPECT_EQ(s.FHMQ.FieldByName("BH").AsInteger(), merged);
}

TEST_F(SearMerge, TheLastOrdersCourierWinsEvenWhenEmpty) {
  // In the first case the empty courier sits in the middle and the third order's 中通 wins; in the
  // second the third order's courier is empty and that empty value wins over the earlier ones.
  const struct {
    std::vector<std::string> couriers;
    std::string message;  // the nicks differ in the second case only
    const char* wanted;
  } cases[] = {
      {{"申通", "", "中通"}, "不同收货地址", "中通"},
      {{"申通", "中通", ""}, "勾选的订单中含不同的买家昵称 不同收货地址", ""},
  };
  int round = 0;
  for (const auto& c : cases) {
    std::vector<int32_t> bhs;
    // Only in round 1 does the third order get nick b; each order gets its own address, so the
    // address part of the message always shows. A tracking number goes with each non-empty
    // courier.
    for (size_t i = 0; i < c.couriers.size(); ++i)
      bhs.push_back(Order({{"SDW", round == 1 && i == 2 ? "b" : "a"}, {"SAddress", "addr" + std::to_string(i)},
                           {"SKDD", c.couriers[i]}, {"SKDDH", c.couriers[i].empty() ? "" : "NO" + std::to_string(i)}},
                          {}));
    TSearFormState& s = ListAndTickAll();
    // Picking the first order gives addr0, checked below.
    dialogs.Expect("THandHBForm", {Pick(bhs[0], c.message)});
    prompts.ExpectMessage("手动合并成功");
    s.HBBtnClick();
    EXPECT_EQ(Merged("SKDD"), c.wanted) << round;
    EXPECT_EQ(Merged("SAddress"), "addr0");
    // Removes the merged row from fhm and drops the list form state, so the next round lists and
    // ticks only its own three orders.
    auto t = Table("fhm");
    t->Delete();
    sear.reset();
    ++round;
  }
}

TEST_F(SearMerge, AStateEveryMergedOrderHadStaysAndOnlyThat) {
  // YDY on one order only, YFH and YSMS on all three, STOPFH on none.
  std::vector<int32_t> bhs;
  for (int i = 0; i < 3; ++i)
    bhs.push_back(Order({{"SDW", "a"}, {"SAddress", "addr"}, {"YDY", i == 1}, {"YFH", true}, {"YSMS", true}}, {}));
  TSearFormState& s = ListAndTickAll();
  // All three share nick and address, so the window's message is empty.
  dialogs.Expect("THandHBForm", {Pick(bhs[0], "")});
  prompts.ExpectMessage("手动合并成功");
  s.HBBtnClick();
  ASSERT_EQ(OrderCount(), 1u);
  EXPECT_EQ(Merged("SEL,YDY,YFH,STOPFH,YSMS"), "False|False|True|False|True");
}

TEST_F(SearMerge, NothingTickedSaysSoAndOpensNoWindow) {
  Order({{"SName", "甲"}}, {});
  // OpenAndShow alone ticks nothing, so the merge stops at the message and the window pointer
  // stays null.
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("请勾选需要合并的订单");
  s.HBBtnClick();
  EXPECT_EQ(dm->Windows().HandHBForm, nullptr);
  EXPECT_EQ(OrderCount(), 1u);
}

// The nick part ends with a space so the two parts read apart when both are present; the joined
// text is the message Pick checks in the window.
TEST(MergeDifferenceText, NickThenAddress) {
  EXPECT_EQ(MergeDifferenceText(false, false), "");
  EXPECT_EQ(MergeDifferenceText(true, false), "勾选的订单中含不同的买家昵称 ");
  EXPECT_EQ(MergeDifferenceText(false, true), "不同收货地址");
  EXPECT_EQ(MergeDifferenceText(true, true), "勾选的订单中含不同的买家昵称 不同收货地址");
}

}  // namespace
}  // namespace quillo
