// Saving a collected order (CZFHInfo "APPE") beside stored orders: the
// deciding-alone table, the duplicate prompt's answers, merging into the
// buyer's order, and the mended faults (id substring, "*" in a name, a
// failing replacement, a save started again from inside the prompt).
#include "OrderFixture.h"
#include "platform/text/ConvertError.h"

namespace quillo::datamtest {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kPending = "等待买家付款";
constexpr const char* kPaid = "买家已付款";

class AppendTest : public OrderTest {
 protected:
  // Empties both tables and the form's lines between the cases of a table.
  void Reset() {
    Table("fhm")->EmptyTable();
    Table("fhd")->EmptyTable();
    dm->FHDataSet.EmptyDataSet();
    program.CurBH = 0;
  }

  // The stored twin of the form's order: id 1001, lines 旧1 and 旧2.
  int32_t StoreTwin(const char* state, bool printed = false, bool shipped = false, const char* ids = "1001") {
    return StoreOrder({{"SName", "旧名"}, {"SDW", "买家甲"}, {"SAddress", "旧地址"}, {"SOrderID", ids},
                       {"SZT", state}, {"YDY", printed}, {"YFH", shipped}, {"SJS", 1}},
                      {"旧1", "旧2"});
  }
  // An unprinted, unshipped order of the form's buyer with one line.
  int32_t StoreBuyerOrder(const std::string& name = "张三") {
    return StoreOrder({{"SName", name}, {"SDW", "买家甲"}, {"SAddress", "杭州市文三路1号"}, {"SOrderID", "777"},
                       {"SJS", 1}, {"SJE", 10}},
                      {"早单"});
  }
};

// Each case: the stored orders, the form's state, and where the form ends up.
TEST_F(AppendTest, DecidingAloneFollowsTheTable) {
  enum Where { InTwin, InNewRow, InBuyerOrder };
  struct Case {
    const char* name;
    const char* storedState;
    bool printed, shipped;
    const char* storedIds;
    bool buyerOrder;  // an unprinted order of the same buyer is stored too
    const char* formId;
    const char* newState;
    TOrderOutcome outcome;
    Where where;
    bool shipped_;  // YFH of the order written
    bool twinKept;
    Lines storedLines;  // of the order written, XH|HWName
  } cases[] = {
      {"pending then paid: replaced", kPending, false, false, "1001", false, "1001", kPaid,
       TOrderOutcome::Replaced, InNewRow, false, false, {"1|新1", "2|新2"}},
      {"pending then paid: replaced into the buyer's order", kPending, false, false, "1001", true, "1001", kPaid,
       TOrderOutcome::Replaced, InBuyerOrder, false, false, {"1|早单", "2|新1", "3|新2"}},
      {"other states: updated and shipped", kPaid, false, false, "1001", false, "1001", "交易成功",
       TOrderOutcome::Updated, InTwin, true, true, {"1|旧1", "2|旧2"}},
      {"other states: updated", kPaid, false, false, "1001", true, "1001", kPaid, TOrderOutcome::Updated, InTwin,
       false, true, {"1|旧1", "2|旧2"}},
      {"several ids: updated, never shipped", kPaid, false, false, "1000;1001", false, "1001", "交易成功",
       TOrderOutcome::Updated, InTwin, false, true, {"1|旧1", "2|旧2"}},
      {"printed: updated whatever the states", kPending, true, false, "1001", false, "1001", kPaid,
       TOrderOutcome::Updated, InTwin, false, true, {"1|旧1", "2|旧2"}},
      {"shipped: updated, never shipped again", kPaid, false, true, "1001", false, "1001", "交易关闭",
       TOrderOutcome::Updated, InTwin, true, true, {"1|旧1", "2|旧2"}},
      {"no twin, closed state: new and shipped", kPaid, false, false, "2002", true, "1001", "卖家已发货",
       TOrderOutcome::StoredNew, InNewRow, true, true, {"1|新1", "2|新2"}},
      {"blank id, other state: new", kPaid, false, false, "1001", true, " ", "退款中", TOrderOutcome::StoredNew,
       InNewRow, false, true, {"1|新1", "2|新2"}},
      {"no twin, paid: joins the buyer's order", kPaid, false, false, "2002", true, "1001", kPaid,
       TOrderOutcome::Merged, InBuyerOrder, false, true, {"1|早单", "2|新1", "3|新2"}},
      {"blank id, blank state: new when the buyer has none", kPaid, false, false, "1001", false, "", "",
       TOrderOutcome::StoredNew, InNewRow, false, true, {"1|新1", "2|新2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const int32_t buyer = c.buyerOrder ? StoreBuyerOrder() : 0;
    const int32_t twin = StoreTwin(c.storedState, c.printed, c.shipped, c.storedIds);
    TypeOrder("张三", c.formId, c.newState);
    TypeLines({"新1", "新2"});
    main.IECCB3.SetChecked(true);  // quiet: no question all the same

    EXPECT_EQ(dm->CZFHInfo("APPE", true), c.outcome);
    const int32_t written = c.where == InTwin ? twin : c.where == InBuyerOrder ? buyer : program.CurBH;
    EXPECT_EQ(program.CurBH, written);
    if (c.where == InNewRow) {
      EXPECT_NE(written, twin);
      EXPECT_NE(written, buyer);
    }
    EXPECT_EQ(Head(written, {"YFH"}), c.shipped_ ? "True" : "False");
    EXPECT_EQ(StoredLines(written), c.storedLines);
    EXPECT_EQ(Head(twin, {"SOrderID"}) != "(none)", c.twinKept);
    if (!c.twinKept) {
      EXPECT_TRUE(StoredLines(twin).empty());
    }
    if (c.where == InTwin) {
      EXPECT_EQ(Head(twin, {"SName", "SAddress", "SDW", "SZT"}),
                std::string("张三|杭州市文三路1号|买家甲|") + c.newState);  // SDW is not updated
      EXPECT_EQ(FormLines(), c.storedLines);  // the stored lines are shown
    } else {
      // The form keeps its lines, now numbered and keyed as stored.
      EXPECT_EQ(FormLines(), Lines(c.storedLines.end() - 2, c.storedLines.end()));
      const Lines ids = StoredLineIds(written);
      EXPECT_EQ(FormLineIds(), Lines(ids.end() - 2, ids.end()));
    }
  }
}

TEST_F(AppendTest, AskingTheSellerFollowsTheAnswer) {
  struct Case {
    const char* name;
    std::vector<ScriptedDialogs::Action> actions;
    TOrderOutcome outcome;
  } cases[] = {
      {"RB1: new", {ScriptedDialogs::Check("RB1"), ScriptedDialogs::Click("OKBtn")}, TOrderOutcome::StoredNew},
      {"RB2: overwrite", {ScriptedDialogs::Check("RB2"), ScriptedDialogs::Click("OKBtn")}, TOrderOutcome::Updated},
      {"RB3: do not save", {ScriptedDialogs::Click("OKBtn")}, TOrderOutcome::NotStored},
      {"RB4: go to the stored order", {ScriptedDialogs::Check("RB4"), ScriptedDialogs::Click("OKBtn")},
       TOrderOutcome::ShownStored},
      {"no answer checked", {ScriptedDialogs::Check("RB3", false), ScriptedDialogs::Click("OKBtn")},
       TOrderOutcome::NotStored},
      {"close box", {ScriptedDialogs::Check("RB1"), ScriptedDialogs::Close()}, TOrderOutcome::NotStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // A twin that deciding alone would replace: the answer decides instead.
    const int32_t twin = StoreTwin(kPending);
    TypeOrder("张三", "1001", "交易成功");
    TypeLines({"新1"});
    main.IECCB3.SetChecked(true);
    std::vector<ScriptedDialogs::Action> actions = {[&](TFormState& form) {
      EXPECT_EQ(windows.SaveTXForm, &form);
      EXPECT_TRUE(dm->OrderBusy());
    }};
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    dialogs.Expect("TSaveTXForm", actions);

    EXPECT_EQ(dm->CZFHInfo("APPE"), c.outcome);
    EXPECT_EQ(windows.SaveTXForm, nullptr);
    EXPECT_FALSE(dm->OrderBusy());
    switch (c.outcome) {
      case TOrderOutcome::StoredNew:
        EXPECT_EQ(OrderCount(), 2u);
        EXPECT_EQ(Head(program.CurBH, {"SName", "YFH"}), "张三|True");
        EXPECT_EQ(StoredLines(program.CurBH), Lines{"1|新1"});
        EXPECT_EQ(Head(twin, {"SName", "YFH"}), "旧名|False");
        break;
      case TOrderOutcome::Updated:
        EXPECT_EQ(OrderCount(), 1u);
        EXPECT_EQ(program.CurBH, twin);
        EXPECT_EQ(Head(twin, {"SName", "SZT", "YFH"}), "张三|交易成功|True");
        EXPECT_EQ(FormLines(), (Lines{"1|旧1", "2|旧2"}));
        break;
      case TOrderOutcome::NotStored:  // nothing stored, the form as it was
        EXPECT_EQ(program.CurBH, 0);
        EXPECT_EQ(OrderCount(), 1u);
        EXPECT_EQ(Head(twin, {"SName", "SZT", "YFH"}), std::string("旧名|") + kPending + "|False");
        EXPECT_EQ(main.NameEdit.Text(), "张三");
        EXPECT_EQ(FormLines(), Lines{"1|新1"});
        EXPECT_EQ(FormLineIds(), Lines{""});
        break;
      case TOrderOutcome::ShownStored:
        EXPECT_EQ(program.CurBH, twin);
        EXPECT_EQ(OrderCount(), 1u);
        EXPECT_EQ(main.NameEdit.Text(), "旧名");
        EXPECT_EQ(FormLines(), (Lines{"1|旧1", "2|旧2"}));
        break;
      default: ADD_FAILURE();
    }
  }
}

TEST_F(AppendTest, TheSellerIsAskedOnlyAboutAStoredTwinOfALoudSave) {
  StoreTwin(kPaid);
  main.IECCB3.SetChecked(true);
  TypeOrder("张三", "3003", kPaid);
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);  // no twin: new, not joined to a buyer
  program.CurBH = 0;
  TypeOrder("张三", " ", kPaid);
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);  // no id: new
  EXPECT_TRUE(dialogs.History().empty());
  EXPECT_EQ(OrderCount(), 3u);
}

TEST_F(AppendTest, MergingAppendsGoodsAndMessagesAndAddsTheNumbers) {
  const int32_t buyer = StoreOrder({{"SName", "张三"}, {"SDW", "买家甲"}, {"SAddress", "杭州市文三路1号"},
                                    {"SOrderID", " 2001 "}, {"SSPName", "杯子\r\n"}, {"SCust", "快点"},
                                    {"SOrderMemo", "备注一"}, {"SJS", 1}, {"SYF", 10}, {"SALLYHJE", -1}, {"SJE", 20},
                                    {"SWeight", 3}},
                                   {"早1", "早2"});
  TypeOrder("张三", "2002", kPaid);
  main.SPNameMemo.SetText("碗\r\n");
  main.CustMemo.SetText("谢谢");
  main.OrderMemoEdit.SetText("备注二");
  main.JSEdit.SetText("2");
  main.YFEdit.SetText("5");
  main.ALLYHJEEdit.SetText("-2");
  main.WeightEdit.SetText("9");  // not merged
  TypeLines({"新1", "新2", "新3"});

  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::Merged);
  EXPECT_EQ(program.CurBH, buyer);
  EXPECT_EQ(Head(buyer, {"SSPName", "SCust", "SOrderMemo", "SOrderID", "SJS", "SYF", "SALLYHJE", "SJE", "SWeight"}),
            "杯子\r\n碗\r\n|快点谢谢|备注一备注二|2001;2002|3|15|-3|50|3");
  EXPECT_EQ(StoredLines(buyer), (Lines{"1|早1", "2|早2", "3|新1", "4|新2", "5|新3"}));
  EXPECT_EQ(FormLines(), (Lines{"3|新1", "4|新2", "5|新3"}));
  EXPECT_EQ(OrderCount(), 1u);

  // A form without an id joins no empty id.
  program.CurBH = 0;
  dm->FHDataSet.EmptyDataSet();
  TypeOrder("张三", "", "");
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::Merged);
  EXPECT_EQ(Head(buyer, {"SOrderID"}), "2001;2002");
}

TEST_F(AppendTest, ABuyerNameWithAnApostropheIsMatchedOnBothPaths) {
  for (bool replacing : {false, true}) {
    SCOPED_TRACE(replacing);
    Reset();
    const int32_t buyer = StoreBuyerOrder("O'Brien 张");
    if (replacing) StoreTwin(kPending);
    TypeOrder("O'Brien 张", replacing ? "1001" : "", kPaid);
    TypeLines({"新1"});
    EXPECT_EQ(dm->CZFHInfo("APPE", true), replacing ? TOrderOutcome::Replaced : TOrderOutcome::Merged);
    EXPECT_EQ(program.CurBH, buyer);
    EXPECT_EQ(StoredLines(buyer), (Lines{"1|早单", "2|新1"}));
  }
}

TEST_F(AppendTest, AnIdIsFoundOnlyWhenOneOfTheStoredIdsIsTheFormsId) {
  // With the form's id 12 the stored 812 used to be found and overwritten.
  const int32_t other = StoreOrder({{"SName", "别人"}, {"SOrderID", "812"}, {"SAddress", "别处"}});
  const int32_t twin = StoreOrder({{"SName", "旧名"}, {"SOrderID", "5; 12 "}, {"SZT", kPaid}});
  StoreOrder({{"SName", "更晚"}, {"SOrderID", "12"}, {"SZT", kPaid}});
  TypeOrder("张三", "12", kPaid);
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::Updated);
  EXPECT_EQ(program.CurBH, twin);  // the first sharing row in BH order
  EXPECT_EQ(Head(other, {"SName", "SAddress"}), "别人|别处");

  program.CurBH = 0;
  TypeOrder("李四", "81", "交易成功");
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::StoredNew);
  EXPECT_EQ(Head(other, {"SName"}), "别人");
  EXPECT_EQ(OrderCount(), 4u);

  TypeOrder("王五", "it's_1%", "交易成功");  // quotes and LIKE's wildcards in an id
  program.CurBH = 0;
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::StoredNew);
  TypeOrder("王五", "it's_1%", kPaid);
  program.CurBH = 0;
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::Updated);
  EXPECT_EQ(OrderCount(), 5u);
}

TEST_F(AppendTest, AStarEndingABuyerNameIsNoWildcard) {
  const int32_t stored = StoreBuyerOrder("张三丰");
  TypeOrder("张*", "", kPaid);
  EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::StoredNew);
  EXPECT_NE(program.CurBH, stored);
  EXPECT_EQ(Head(stored, {"SName", "SJS"}), "张三丰|1");
}

TEST_F(AppendTest, AReplacementThatWouldFailDeletesNothing) {
  const int32_t twin = StoreTwin(kPending);
  TypeOrder("张三", "1001", kPaid);
  TypeLines({"新1"});
  main.WeightEdit.SetText("1.5a");  // a pasted letter passes the key filter
  EXPECT_THROW(dm->CZFHInfo("APPE", true), EConvertError);
  EXPECT_EQ(OrderCount(), 1u);
  EXPECT_EQ(Head(twin, {"SName", "SZT"}), std::string("旧名|") + kPending);
  EXPECT_EQ(StoredLines(twin), (Lines{"1|旧1", "2|旧2"}));
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_FALSE(dm->OrderBusy());
  // The line events are attached again: with an order shown, lines reach fhd.
  program.CurBH = twin;
  TypeLines({"再1"});
  EXPECT_EQ(StoredLines(twin).size(), 3u);
}

TEST_F(AppendTest, ASaveStartedFromInsideThePromptWaitsAndTheFoundRowIsLookedUpAgain) {
  const int32_t twin = StoreTwin(kPaid);
  const int32_t other = StoreOrder({{"SName", "别人"}, {"SOrderID", "9"}});
  TypeOrder("张三", "1001", "交易成功");
  main.IECCB3.SetChecked(true);
  auto meanwhile = [&](TFormState&) {
    // A collection request arriving now: its save is refused, and it leaves
    // the shared table on another row.
    EXPECT_EQ(dm->CZFHInfo("APPE", true), TOrderOutcome::Busy);
    EXPECT_EQ(dm->CZFHInfo("SHOW"), TOrderOutcome::Busy);
    dm->OpenTable(dm->LocateFHMQ, dm->DatabasePath(), "fhm", "BH=" + std::to_string(other), "BH", true);
  };
  dialogs.Expect("TSaveTXForm", {meanwhile, ScriptedDialogs::Check("RB2"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::Updated);
  EXPECT_EQ(program.CurBH, twin);
  EXPECT_EQ(Head(twin, {"SName", "YFH"}), "张三|True");
  EXPECT_EQ(Head(other, {"SName", "YFH"}), "别人|False");
  EXPECT_EQ(OrderCount(), 2u);

  // The twin deleted while the prompt is open: overwriting it stores anew.
  program.CurBH = 0;
  TypeOrder("李四", "1001", kPaid);
  auto deleteTwin = [&](TFormState&) { Table("fhm", Filter(twin))->Delete(); };
  dialogs.Expect("TSaveTXForm", {deleteTwin, ScriptedDialogs::Check("RB2"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  EXPECT_EQ(Head(program.CurBH, {"SName"}), "李四");
  EXPECT_EQ(Head(other, {"SName"}), "别人");

  // Going to a twin that went meanwhile shows nothing and stores nothing.
  const int32_t second = program.CurBH;
  program.CurBH = 0;
  TypeOrder("王五", "1001", kPaid);
  auto deleteSecond = [&](TFormState&) { Table("fhm", Filter(second))->Delete(); };
  dialogs.Expect("TSaveTXForm", {deleteSecond, ScriptedDialogs::Check("RB4"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::NotStored);
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_EQ(main.NameEdit.Text(), "王五");
  EXPECT_EQ(OrderCount(), 1u);
}

}  // namespace
}  // namespace quillo::datamtest
