// Loading, rewriting and deleting the shown order: every field of the form
// saved as a new order and shown back, MODI on the same row (and on a row
// that went meanwhile), DEL of the order with its lines, the sales amount.
#include <stdexcept>

#include "OrderFixture.h"
#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"

namespace quillo::datamtest {
namespace {

// Fixture that fills the whole order form, snapshots every stored control and blanks the form
// again. The two dates differ in day and time of day, so a swap between the pickers or a lost time
// part shows up in the snapshot comparison.
class OrdersTest : public OrderTest {
 protected:
  const TDateTime sendDate = EncodeDate(2024, 5, 6);
  const TDateTime orderTime = EncodeDate(2024, 5, 1) + EncodeTime(13, 45, 30, 0);

  // Every control of the order form, each with its own value.
  void FillEveryControl() {
    TMainFormState& f = main;
    // Each edit gets a different text, so a value saved to or shown in the wrong field breaks the
    // comparison. ALLYHJEEdit is negative and FKDateEdit is a date-time string, so neither can
    // round-trip as a plain number.
    const std::pair<TEditState*, const char*> edits[] = {
        {&f.NameEdit, "张三"},          {&f.DWEdit, "小张的店"},        {&f.AddressEdit, "浙江省杭州市文三路1号"},
        {&f.PhoneEdit, "0571-8888"},    {&f.MobileEdit, "13800000001"}, {&f.CodeEdit, "310000"},
        {&f.MDDEdit, "杭州"},           {&f.JSEdit, "2"},               {&f.WeightEdit, "1.5"},
        {&f.TJEdit, "0.25"},            {&f.BJFEdit, "3"},              {&f.YFEdit, "10"},
        {&f.OrderIDEdit, "900001"},     {&f.KDDHEdit, "268000000001"},  {&f.YFJEAEdit, "25.5"},
        {&f.YFJEBEdit, "20"},           {&f.DASOURCEEdit, "淘宝"},      {&f.WEBUSEREdit, "店铺A"},
        {&f.BZCOLOREdit, "红"},         {&f.KFNAMEEdit, "客服1"},       {&f.SendTypeEdit, "快递"},
        {&f.ALLYHJEEdit, "-5"},         {&f.FKDateEdit, "2024-05-01 13:50:00"}, {&f.ZTEdit, "卖家已发货"},
        {&f.JEEdit, "99"},
    };
    for (const auto& [edit, text] : edits) edit->SetText(text);
    // Memo texts carry CRLF breaks, to check that multi-line text comes back unchanged.
    f.SPNameMemo.SetText("杯子 x2\r\n碗 x1\r\n");
    f.CustMemo.SetText("请尽快发货");
    f.OrderMemoEdit.SetText("卖家备注\r\n第二行");
    f.KDDCBox.SetText("申通");
    f.FKBox.SetItemIndex(2);
    f.JJDate.SetDateTime(sendDate);
    f.OrderDate.SetDateTime(orderTime);
  }

  // The text of every control the order form stores, in one list.
  std::vector<std::string> FormTexts() {
    std::vector<std::string> texts;
    // Only edits and memos are picked up from the named controls; anything else adds nothing. That
    // is why the courier box, the payment box and both dates are appended by hand below.
    for (const std::string& name : main.ControlNames()) {
      TControlState* c = main.FindControl(name);
      if (auto* e = dynamic_cast<TEditState*>(c)) texts.push_back(name + "=" + e->Text());
      if (auto* m = dynamic_cast<TMemoState*>(c)) texts.push_back(name + "=" + m->Text());
    }
    texts.push_back("KDDCBox=" + main.KDDCBox.Text());
    // The payment box is compared by index rather than text, so "nothing selected" shows as -1.
    texts.push_back("FKBox=" + std::to_string(main.FKBox.ItemIndex()));
    // Dates go through FloatToStr so the whole TDateTime, including the fraction for the time of
    // day, is compared.
    texts.push_back("JJDate=" + FloatToStr(main.JJDate.DateTime()));
    texts.push_back("OrderDate=" + FloatToStr(main.OrderDate.DateTime()));
    return texts;
  }

  // Besides InitMainForm, the payment box is unselected and the lines dataset emptied. After SHOW,
  // every value FormTexts and FormLines compare must then come from the stored order, not from
  // what was typed.
  void ClearForm() {
    dm->InitMainForm();
    main.FKBox.SetItemIndex(-1);
    dm->FHDataSet.EmptyDataSet();
  }
};

TEST_F(OrdersTest, EveryFieldSavedAsNewIsShownBack) {
  FillEveryControl();
  TypeLines({"杯子", "碗"});
  main.NJDWEdit.SetText("件");  // options are not part of the order
  const std::vector<std::string> typed = FormTexts();

  // APPE reports StoredNew and leaves the new row's key in program.CurBH.
  EXPECT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  const int32_t bh = program.CurBH;
  ASSERT_GT(bh, 0);
  // SJE is 20 although JEEdit held 99. With lines present the typed amount is ignored: two lines
  // total 20, each worth 10 as in the single-line cases below.
  EXPECT_EQ(Head(bh, {"SName", "SFKTYPE", "SKDD", "SJE", "SALLYHJE", "SWeight", "YFH"}),
            "张三|到付|申通|20|-5|1.5|True");  // the sales amount is the lines' total
  EXPECT_EQ(FormLines(), StoredLines(bh));
  // The grid rows carry the same keys as the stored lines, so the lines were written with their
  // ids, not copied.
  EXPECT_EQ(FormLineIds(), StoredLineIds(bh));

  ClearForm();
  EXPECT_EQ(dm->CZFHInfo("SHOW"), TOrderOutcome::Shown);
  std::vector<std::string> shown = FormTexts();
  std::vector<std::string> expected = typed;
  // JEEdit is the only control expected to differ from what was typed, because SHOW puts the
  // stored lines' total there.
  for (std::string& t : expected)
    if (t == "JEEdit=99") t = "JEEdit=20";  // the stored sales amount
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(FormLines(), (std::vector<std::string>{"1|杯子", "2|碗"}));
  EXPECT_EQ(main.DBGridEh1.FooterSum("JE"), 20);
  EXPECT_EQ(program.CurBH, bh);
}

TEST_F(OrdersTest, ShowSelectsThePaymentKindByItemAndLeavesTheFormForAMissingOrder) {
  const int32_t known = StoreOrder({{"SName", "甲"}, {"SFKTYPE", "月结"}}, {"杯子"});
  const int32_t unknown = StoreOrder({{"SName", "乙"}, {"SFKTYPE", "记账"}});
  program.CurBH = known;
  dm->CZFHInfo("SHOW");
  // The stored payment kind is matched against the box items and selects index 1.
  EXPECT_EQ(main.FKBox.ItemIndex(), 1);
  program.CurBH = unknown;
  dm->CZFHInfo("SHOW");
  // The second order has no lines, so SHOW also empties the grid left by the first one.
  EXPECT_EQ(main.FKBox.ItemIndex(), -1);  // no such item: none selected
  EXPECT_TRUE(FormLines().empty());

  TypeLines({"碗"});
  // A key with no row: SHOW returns None and leaves both the form and the freshly typed line as
  // they were.
  program.CurBH = unknown + 100;
  EXPECT_EQ(dm->CZFHInfo("SHOW"), TOrderOutcome::None);
  EXPECT_EQ(main.NameEdit.Text(), "乙");
  EXPECT_EQ(FormLines(), std::vector<std::string>{"1|碗"});
  // Modes are exact; an unknown one is the caller's mistake and changes nothing.
  EXPECT_THROW(dm->CZFHInfo("show"), std::invalid_argument);
  EXPECT_THROW(dm->CZFHInfo(""), std::invalid_argument);
  // After the throws the form is unchanged and OrderBusy is false, so an invalid mode does not
  // leave the busy flag set.
  EXPECT_EQ(main.NameEdit.Text(), "乙");
  EXPECT_FALSE(dm->OrderBusy());
}

TEST_F(OrdersTest, ShownLinesWriteThroughAgainAfterTheLoad) {
  const int32_t bh = StoreOrder({{"SName", "甲"}, {"SJE", 10}}, {"杯子"});
  program.CurBH = bh;
  dm->CZFHInfo("SHOW");
  TypeLines({"碗"});  // typed as line 1 again: the events are attached
  // With no APPE or MODI, the line typed after SHOW is already stored under the shown order, and
  // the head's SJE follows (10 + 10 = 20).
  EXPECT_EQ(StoredLines(bh), (std::vector<std::string>{"1|杯子", "1|碗"}));
  EXPECT_EQ(Head(bh, {"SJE"}), "20");
}

TEST_F(OrdersTest, ModiRewritesTheSameRowAndKeepsAStoredCourier) {
  // A second order with its own courier shows that MODI touches no row but the shown one.
  const int32_t other = StoreOrder({{"SName", "别人"}, {"SKDD", "圆通"}});
  FillEveryControl();
  // Saved with an empty waybill number, so the first MODI finds none stored and may write one.
  main.KDDHEdit.SetText("");
  ASSERT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  const int32_t bh = program.CurBH;

  main.NameEdit.SetText("张三丰");
  main.KDDCBox.SetText("中通");      // a courier is stored: it stays
  main.KDDHEdit.SetText("KD1");     // no waybill number stored: it is written
  main.YFEdit.SetText("");          // no number: 0, not the old freight
  EXPECT_EQ(dm->CZFHInfo("MODI"), TOrderOutcome::Rewritten);
  EXPECT_EQ(program.CurBH, bh);
  EXPECT_EQ(Head(bh, {"SName", "SKDD", "SKDDH", "SYF"}), "张三丰|申通|KD1|0");
  main.KDDHEdit.SetText("KD2");
  dm->CZFHInfo("MODI");
  // Once a waybill number is stored, a later MODI keeps it: KD2 does not replace KD1.
  EXPECT_EQ(Head(bh, {"SKDDH"}), "KD1");
  EXPECT_EQ(OrderCount(), 2u);
  EXPECT_EQ(Head(other, {"SName", "SKDD"}), "别人|圆通");
}

TEST_F(OrdersTest, ModiOfAnOrderThatWentStoresTheFormAsANewOrder) {
  const int32_t other = StoreOrder({{"SName", "别人"}}, {"别单"});
  FillEveryControl();
  TypeLines({"杯子", "碗"});
  ASSERT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  const int32_t gone = program.CurBH;
  // Only the head row is deleted behind the module's back; the form still holds its lines.
  Table("fhm", Filter(gone))->Delete();

  main.NameEdit.SetText("李四");
  EXPECT_EQ(dm->CZFHInfo("MODI"), TOrderOutcome::StoredNew);
  // The order is stored again under a new, larger key rather than rewriting the missing one, and
  // the form lines go with it.
  EXPECT_GT(program.CurBH, gone);
  EXPECT_EQ(Head(program.CurBH, {"SName"}), "李四");
  EXPECT_EQ(StoredLines(program.CurBH), (std::vector<std::string>{"1|杯子", "2|碗"}));
  EXPECT_EQ(FormLineIds(), StoredLineIds(program.CurBH));
  EXPECT_EQ(Head(other, {"SName"}), "别人");
  EXPECT_EQ(StoredLines(other), std::vector<std::string>{"1|别单"});
}

TEST_F(OrdersTest, DelRemovesTheOrderAndItsLinesAndEmptiesTheGrid) {
  const int32_t other = StoreOrder({{"SName", "别人"}}, {"别单"});
  const int32_t bh = StoreOrder({{"SName", "甲"}}, {"杯子", "碗"});
  program.CurBH = bh;
  dm->CZFHInfo("SHOW");
  ASSERT_EQ(main.DBGridEh1.FooterSum("JE"), 20);

  EXPECT_EQ(dm->CZFHInfo("DEL"), TOrderOutcome::Deleted);
  // DEL resets CurBH to 0, and Head reports "(none)" for the missing row.
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_EQ(Head(bh, {"SName"}), "(none)");
  EXPECT_TRUE(StoredLines(bh).empty());
  EXPECT_TRUE(FormLines().empty());
  EXPECT_EQ(main.DBGridEh1.FooterSum("JE"), 0);
  EXPECT_EQ(Head(other, {"SName"}), "别人");
  EXPECT_EQ(StoredLines(other), std::vector<std::string>{"1|别单"});
  EXPECT_TRUE(prompts.History().empty());  // nothing is asked here
}

TEST_F(OrdersTest, SalesAmountIsTheLinesTotalElseTheHiddenAmount) {
  struct Case {
    std::vector<std::string> lines;
    const char* hidden;
    const char* stored;
  } cases[] = {{{"杯子"}, "99", "10"}, {{}, "99", "99"}, {{}, "", "0"}, {{}, "九十", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden);
    ClearForm();
    // The buyer name is built from the hidden text and the line count, so every case is a fresh
    // buyer and APPE makes a new order each time.
    TypeOrder(std::string("买家") + c.hidden + std::to_string(c.lines.size()), "", "");  // no earlier buyer to join
    TypeLines(c.lines);
    main.JEEdit.SetText(c.hidden);
    // CurBH 0 makes each APPE a new order, not a rewrite of the previous case's row.
    program.CurBH = 0;
    ASSERT_TRUE(OrderStored(dm->CZFHInfo("APPE", true)));
    EXPECT_EQ(Head(program.CurBH, {"SJE"}), c.stored);
  }
}

TEST_F(OrdersTest, ANumericEditHoldingNoNumberFailsTheSaveAndStoresNothing) {
  const int32_t bh = StoreOrder({{"SName", "甲"}, {"SWeight", 1}});
  program.CurBH = bh;
  dm->CZFHInfo("SHOW");
  // Unlike JEEdit, the weight edit rejects non-numeric text with EConvertError.
  main.WeightEdit.SetText("1.5kg");
  EXPECT_THROW(dm->CZFHInfo("MODI"), EConvertError);
  // The failed MODI wrote nothing: the stored weight is still 1.
  EXPECT_EQ(Head(bh, {"SWeight"}), "1");
  program.CurBH = 0;
  main.ZTEdit.SetText("交易成功");  // a new order, not joined to the buyer's
  EXPECT_THROW(dm->CZFHInfo("APPE", true), EConvertError);
  // The failed APPE added no row and, as above, the busy flag is cleared after the throw.
  EXPECT_EQ(OrderCount(), 1u);
  EXPECT_FALSE(dm->OrderBusy());
}

TEST_F(OrdersTest, LineEventsAndRedrawingComeBackWhenTheLinesFail) {
  const int32_t bh = StoreOrder({{"SName", "甲"}}, {"杯子"});
  struct Case {
    const char* name;
    const char* mode;
    // A pointer to one TDataSet event member, so each case can make a different step of FHDQ fail.
    TDataSetNotifyEvent TDataSet::*event;
  } cases[] = {{"lines cannot be read", "SHOW", &TDataSet::BeforeOpen},
               {"a line cannot be written", "APPE", &TDataSet::BeforePost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.CurBH = bh;
    TypeOrder("乙", "", "交易成功");
    TypeLines({"碗"});
    // BeforeOpen fails the load during SHOW; BeforePost fails writing a line during APPE.
    dm->FHDQ.*c.event = [](TDataSet&) { throw EDatabaseError("disk gone"); };
    // APPE is run with CurBH 0 so it stores a new order and has to post its lines.
    if (std::string(c.mode) == "APPE") program.CurBH = 0;
    EXPECT_THROW(dm->CZFHInfo(c.mode), EDatabaseError);
    // The failing handler is removed before the checks, so it cannot affect the next case or the
    // fixture teardown.
    dm->FHDQ.*c.event = nullptr;
    EXPECT_FALSE(dm->OrderBusy());
    EXPECT_FALSE(dm->FHDataSet.ControlsDisabled());
    // After the failure, the lines dataset has redrawing back on and all four post and delete
    // handlers reattached.
    EXPECT_TRUE(dm->FHDataSet.BeforePost && dm->FHDataSet.AfterPost && dm->FHDataSet.BeforeDelete &&
                dm->FHDataSet.AfterDelete);
    // Empties the lines so the next case starts with none.
    dm->FHDataSet.EmptyDataSet();
  }
}

}  // namespace
}  // namespace quillo::datamtest
