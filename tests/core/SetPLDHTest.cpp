// The batch-modify window over the ticked orders: numbering from a
// courier's range (skips, the end of the range, EMS check digits), clearing,
// weight, goods line and other fields, and the settings it keeps.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/SetPLDH.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using datamtest::Row;

// Digit-only pairs compare by value, so "0051" is past "50" while "49" is not past "0050"; once a
// letter appears the texts compare character by character, so "A10" sorts before "A9" and "B1"
// after it.
TEST(PastRangeEnd, DigitStringsCompareAsNumbers) {
  struct Case {
    const char* number;
    const char* end;
    bool past;
  } cases[] = {
      {"0051", "50", true},   {"0050", "50", false}, {"1000", "999", true}, {"0999", "999", false},
      {"49", "0050", false},  {"A10", "A9", false},  {"B1", "A9", true},    // other texts compare as texts
  };
  for (const Case& c : cases) EXPECT_EQ(PastRangeEnd(c.number, c.end), c.past) << c.number << " vs " << c.end;
}

// Builds five ticked orders, opens the batch-modify window from the list's N26 item and reads the
// stored fields back per order.
class BatchModify : public datamtest::SearTest {
 protected:
  // Five ticked orders (the extra rows set per order), listed in BH order.
  std::vector<int32_t> FiveTicked(const std::vector<Row>& extra = {}) {
    std::vector<int32_t> bhs;
    for (int i = 0; i < 5; ++i) {
      // Each order starts with no waybill number, courier text "旧" and weight 0, so the checks can
      // tell which orders changed.
      Row row{{"SName", "o" + std::to_string(i)}, {"SKDDH", ""}, {"SKDD", "旧"}, {"SWeight", 0.0}};
      if (size_t(i) < extra.size())
        for (const auto& [k, v] : extra[size_t(i)]) row[k] = v;
      bhs.push_back(AddOrder(row));
    }
    list_ = &OpenAndShow();
    Tick(bhs);  // these five only: earlier orders stay unticked
    // The list query is closed and reopened after ticking, so it is read again before the window
    // opens.
    list_->FHMQ.Close();
    list_->FHMQ.Open();
    return bhs;
  }
  void Run(std::function<void(TSetPLDHFormState&)> work) {
    // The generic form state is cast to the batch-modify form; work runs inside the window that
    // the N26 click opens.
    dialogs.Expect("TSetPLDHForm", {[work](TFormState& f) { work(dynamic_cast<TSetPLDHFormState&>(f)); }});
    list_->MenuItem("N26").Click();
  }
  static void Choose(TSetPLDHFormState& f, const std::string& courier) {
    // Both the index change and the click are made, and the tests then read the courier's head
    // text and range start out of HeadEdit and Edit1.
    f.KDGSBox.SetItemIndex(f.KDGSBox.IndexOf(courier));
    f.Click("KDGSBox");
  }
  void Courier(const std::string& name, const std::string& head, const std::string& foot) {
    // Sets the prefix (KDGSHead) and suffix (KDGSFoot) of the named courier's kdgs row; the name
    // is pasted into the filter text.
    auto t = Table("kdgs", "KDGSName='" + name + "'");
    t->Edit();
    t->FieldByName("KDGSHead").SetAsString(head);
    t->FieldByName("KDGSFoot").SetAsString(foot);
    t->Post();
  }
  std::vector<std::string> Field(const std::vector<int32_t>& bhs, const char* field) {
    std::vector<std::string> values;
    // One value per order, in the order of bhs.
    for (int32_t bh : bhs) values.push_back(Head(bh, {field}));
    return values;
  }
  TSearFormState* list_ = nullptr;
};

// In the range-end case numbers go 0048, 0049, 0050; 0051 is past "50", so the last two orders
// stay empty and the message counts 2. With start 1000 and end 999 the first number is already
// past, so the four unnumbered orders stay empty while CB1 keeps "X9".
TEST_F(BatchModify, NumberingFromARange) {
  struct Case {
    const char* name;
    const char* courier;
    const char* head;
    const char* foot;
    const char* start;
    const char* end;
    bool skipNumbered;
    std::vector<std::string> numbers;  // the five orders' SKDDH afterwards; order 2 had "X9"
    const char* message;
  } cases[] = {
      {"skips a numbered order", "中通", "", "", "1001", "", true,
       {"1001", "X9", "1002", "1003", "1004"}, "批量设置运单号成功"},
      {"overwrites without CB1", "中通", "", "", "1001", "", false,
       {"1001", "1002", "1003", "1004", "1005"}, "批量设置运单号成功"},
      {"end of range reached", "中通", "", "", "0048", "50", false,
       {"0048", "0049", "0050", "", ""}, "号段已用完，有2个订单未设置运单号"},
      {"longer number past a shorter end", "中通", "", "", "1000", "999", true,
       {"", "X9", "", "", ""}, "号段已用完，有4个订单未设置运单号"},
      // S10: 47312482 has the published check digit 9; the later serials follow the rule.
      {"EMS check digits", "EMS", "EA", "CN", "473124829", "", false,
       {"EA473124829CN", "EA473124832CN", "EA473124846CN", "EA473124850CN", "EA473124863CN"},
       "批量设置运单号成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Courier(c.courier, c.head, c.foot);
    // Start and end are written into the courier's section of the range file before the window
    // opens.
    TIniFile(Path(kRangeFile)).WriteStrings({{c.courier, "START", c.start}, {c.courier, "END", c.end}});
    // Only the second order gets "X9", the number that CB1 preserves.
    const auto bhs = FiveTicked({{}, {{"SKDDH", "X9"}}});
    prompts.ExpectMessage(c.message);
    Run([&](TSetPLDHFormState& f) {
      Choose(f, c.courier);
      EXPECT_EQ(f.HeadEdit.Text(), c.head);
      EXPECT_EQ(f.Edit1.Text(), c.start);
      f.CB1.SetChecked(c.skipNumbered);
      f.Click("SetBtn");
      EXPECT_EQ(f.ModalResult(), mrOk);
    });
    EXPECT_EQ(Field(bhs, "SKDDH"), c.numbers);
    // SKDD becomes the courier name only when the first order received a number; otherwise it
    // keeps "旧".
    EXPECT_EQ(Head(bhs[0], {"SKDD"}), c.numbers[0].empty() ? "旧" : c.courier);
    // The default passed is the opposite of the expected value, so the check fails unless CB1 was
    // saved under CHECK.
    EXPECT_EQ(TIniFile(Path(kRangeFile)).ReadBool("CHECK", "CB1", !c.skipNumbered), c.skipNumbered);
  }
}

// Two refusals in turn, first without a courier and then with an empty start; the window stays
// open with mrNone.
TEST_F(BatchModify, NumberingNeedsACourierAndAStart) {
  FiveTicked();
  prompts.ExpectMessage("请选择快递公司").ExpectMessage("请先定义好运单号段设置");
  Run([](TSetPLDHFormState& f) {
    f.Click("SetBtn");
    Choose(f, "中通");
    f.Edit1.SetText("");
    f.Click("SetBtn");
    EXPECT_EQ(f.ModalResult(), mrNone);
  });
}

TEST_F(BatchModify, ClearingNeverNumbersAndSkipsOrdersNoLongerListed) {
  const auto bhs = FiveTicked({{{"SKDDH", "1"}}, {{"SKDDH", "2"}}, {{"SKDDH", "3"}}});
  prompts.ExpectMessage("批量设置成功");
  Run([&](TSetPLDHFormState& f) {
    // The filter is narrowed while the window is open, so bhs[2] is still ticked but no longer
    // listed, and its "3" and "旧" survive.
    list_->FHMQ.SetFilter(list_->FHMQ.Filter() + " AND BH<>" + std::to_string(bhs[2]));
    Choose(f, "中通");
    // A start is entered, yet with CB_A and CB_B set every listed order ends with empty SKDDH and
    // SKDD.
    f.Edit1.SetText("500");
    f.CB_A.SetChecked(true);
    f.CB_B.SetChecked(true);
    f.Click("SetBtn");
  });
  EXPECT_EQ(Field(bhs, "SKDDH"), (std::vector<std::string>{"", "", "3", "", ""}));
  EXPECT_EQ(Field(bhs, "SKDD"), (std::vector<std::string>{"", "", "旧", "", ""}));
}

TEST_F(BatchModify, WeightIsReadBeforeAnyOrderChanges) {
  const auto bhs = FiveTicked({{{"SWeight", 1.5}}});
  prompts.ExpectMessage("请先输入重量").ExpectMessage("请先输入重量").ExpectMessage("请先输入重量");
  prompts.ExpectMessage("批量设置重量成功");
  Run([&](TSetPLDHFormState& f) {
    f.PageControl1.SetPageIndex(TSetPLDHFormState::pgWeight);
    // Each of "1.2.3", "-" and "0" is refused with its own message, and no order is written, as
    // the weight of bhs[1] shows.
    for (const char* bad : {"1.2.3", "-", "0"}) {
      f.ZLEdit.SetText(bad);
      f.Click("SetBtn");
    }
    EXPECT_EQ(Head(bhs[1], {"SWeight"}), "0");
    f.ZLEdit.SetText("2.5");
    f.Click("SetBtn");  // CB_ZL: only the orders without a weight
  });
  // The first order keeps 1.5 because it already had a weight.
  EXPECT_EQ(Field(bhs, "SWeight"), (std::vector<std::string>{"1.5", "2.5", "2.5", "2.5", "2.5"}));
  // The only-without-weight choice is saved as CHECKZERO under ZLMODI.
  EXPECT_TRUE(TIniFile(Path(kSettingsFile)).ReadBool("ZLMODI", "CHECKZERO", false));
}

TEST_F(BatchModify, GoodsLineOnceAndTheContentsText) {
  const auto bhs = FiveTicked({{{"SSPName", "帽子 [1件]\r\n"}}, {{"SSPName", "旧"}}});
  // The first order already has a 袜子 line, so adding goods of that name leaves its lines and
  // contents text alone.
  Add("fhd", {{"BH", bhs[0]}, {"XH", 1}, {"HWName", "袜子"}});
  prompts.ExpectMessage("请输入商品名称").ExpectMessage("批量增加商品明细成功");
  Run([&](TSetPLDHFormState& f) {
    f.PageControl1.SetPageIndex(TSetPLDHFormState::pgGoods);
    // The first click has no goods name and is refused.
    f.Click("SetBtn");
    f.DSPNameEdit.SetText(" 袜子 ");
    f.DSPAttEdit.SetText("白");
    f.DSPBMEdit.SetText("W1");
    f.DSPSLEdit.SetText("2");
    f.DSPDJEdit.SetText("3.5");
    f.Click("SetBtn");
  });
  EXPECT_EQ(StoredLines(bhs[0]), (std::vector<std::string>{"1|袜子"}));  // the order has it already
  EXPECT_EQ(Head(bhs[0], {"SSPName"}), "帽子 [1件]\r\n");
  // JE is SL times DJ: 2 × 3.5 = 7.
  EXPECT_EQ(Rows("fhd", "BH=" + std::to_string(bhs[1]), {"XH", "HWName", "SL", "DJ", "JE", "SPATT", "SPBM"}),
            (std::vector<std::string>{"1|袜子|2|3.5|7|白|W1"}));
  // A contents line is "name (attribute) [count件]" plus CRLF; text without a trailing CRLF, like
  // "旧", gets one first.
  EXPECT_EQ(Head(bhs[1], {"SSPName"}), "旧\r\n袜子 (白) [2件]\r\n");
  EXPECT_EQ(Head(bhs[4], {"SSPName"}), "袜子 (白) [2件]\r\n");
}

TEST_F(BatchModify, OtherFieldNeedsAChoiceAndAValue) {
  const auto bhs = FiveTicked();
  prompts.ExpectMessage("请先输入更新条件").ExpectMessage("批量更新成功");
  Run([&](TSetPLDHFormState& f) {
    f.PageControl1.SetPageIndex(TSetPLDHFormState::pgOther);
    // A value with no field chosen is refused first; FieldBox item 1 then writes the value into
    // DASOURCE of all five orders.
    f.FieldValueEdit.SetText("手工");
    f.Click("SetBtn");
    f.FieldBox.SetItemIndex(1);
    f.Click("SetBtn");
  });
  EXPECT_EQ(Field(bhs, "DASOURCE"), std::vector<std::string>(5, "手工"));
}

TEST_F(BatchModify, SettingsRoundTrip) {
  FiveTicked();
  prompts.ExpectMessage("请输入起始号").ExpectMessage("设置成功").ExpectMessage("请输入默认重量").ExpectMessage("设置成功");
  Run([&](TSetPLDHFormState& f) {
    // The KDGSQ cursor is put on 顺丰 before saving; the second window reads the same three values
    // back after choosing 顺丰.
    ASSERT_TRUE(f.KDGSQ.Locate("KDGSName", Variant("顺丰"), 0));
    f.SEdit.SetText("");
    f.Click("SaveBtn");
    f.SEdit.SetText("123456789012");
    f.EEdit.SetText("123456799999");
    f.LASTEdit.SetText("123456789020");
    f.Click("SaveBtn");
    // The default weight is still empty here, so this first SaveZLBtn click is refused.
    f.Click("SaveZLBtn");
    f.DefZLEdit.SetText("0.3");
    f.Click("SaveZLBtn");
  });
  EXPECT_EQ(program.DefZL, "0.3");
  // A second window must show what the first one saved.
  Run([&](TSetPLDHFormState& f) {
    EXPECT_EQ(f.DefZLEdit.Text(), "0.3");
    Choose(f, "顺丰");
    EXPECT_EQ(f.Edit1.Text(), "123456789012");
    EXPECT_EQ(f.Edit2.Text(), "123456799999");
    EXPECT_EQ(f.SKDDHEdit.Text(), "123456789020");
    // Choosing the placeholder entry clears the last-number edit.
    Choose(f, "请选择快递公司");
    EXPECT_EQ(f.SKDDHEdit.Text(), "");
    // The number key filter admits digits, both signs, the point and backspace.
    for (char32_t key : {U'5', U'+', U'-', U'.', U'\b'}) EXPECT_TRUE(TSetPLDHFormState::NumberKeyPress(key));
    EXPECT_FALSE(TSetPLDHFormState::NumberKeyPress(U'a'));
  });
}

// With no ticked order, N26 shows a message and opens no window, so no dialog expectation is
// queued.
TEST_F(BatchModify, NothingTickedOpensNoWindow) {
  AddOrder({{"SName", "a"}});
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("请勾选需要批量修改的订单");
  s.MenuItem("N26").Click();
}

}  // namespace
}  // namespace quillo
