// The order list's batch work: the nine flag items over the ticked orders,
// and the two deletes with their questions and password.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/SearBatchFlags.h"

namespace quillo {
namespace {

using datamtest::Row;

// Fixture for the flag-item test: Prepare builds the same four orders for each flag item, and
// Value and Wanted read back and predict the text of the column that item changes.
class SearBatch : public datamtest::SearTest {
 protected:
  // Listed: a (ticked), b (ticked, already at the wanted value), c (not
  // ticked); d ticked but outside the list (collected a month ago).
  struct Orders {
    // Order numbers (BH) of the four orders; d starts at 0 in the aggregate and is set once its
    // out-of-list row has been added.
    int32_t a, b, c, d;
  };
  Orders Prepare(const TBatchFlag& flag) {
    // An item with no field name changes the amount SYFJEB instead of a boolean column, so its
    // rows differ only in SYFJEB (0 against SYFJEA's 7.5) and no flag column is written.
    const bool settle = *flag.field == '\0';
    auto row = [&](bool atValue) {
      Row r{{"SYFJEA", 7.5}, {"SYFJEB", atValue ? 7.5 : 0.0}};
      // A row not at the value gets the opposite boolean, so a change on a is always visible when
      // read back.
      if (!settle) r[flag.field] = atValue ? flag.value : !flag.value;
      return r;
    };
    Orders o{AddOrder(row(false)), AddOrder(row(true)), AddOrder(row(false)), 0};
    Row outside = row(false);
    // Thirty days back puts d outside the three-day span the list shows on opening, so d is never
    // listed; its SEL is written straight into the table, because the first show unticks only the
    // rows it lists.
    outside["SJJDate"] = Variant::FromDateTime(Today() - 30);
    outside["SEL"] = true;
    o.d = AddOrder(outside);
    TSearFormState& s = OpenAndShow();
    // Ticks are set after the show, through the list, because showing the list clears SEL on the
    // rows it lists.
    TickListed(s, {o.a, o.b});
    return o;
  }
  // Ticks listed orders through the list, as a click in the grid does.
  static void TickListed(TSearFormState& s, const std::vector<int32_t>& bhs) {
    for (int32_t bh : bhs) {
      // ASSERT here leaves only this helper on failure; the calling test goes on, but the failure
      // is still recorded.
      ASSERT_TRUE(s.FHMQ.Locate("BH", Variant(bh), {}));
      s.FHMQ.Edit();
      s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
      s.FHMQ.Post();
    }
  }
  // Reads the item's column, or SYFJEB for an amount item, as the text Rows gives for the single
  // order with that BH.
  std::string Value(int32_t bh, const TBatchFlag& flag) {
    const std::string field = *flag.field ? flag.field : "SYFJEB";
    return Rows("fhm", "BH=" + std::to_string(bh), {field})[0];
  }
  // Booleans read back as "True"/"False"; an amount item is expected to leave SYFJEB equal to
  // SYFJEA's 7.5.
  std::string Wanted(const TBatchFlag& flag) {
    return *flag.field ? (flag.value ? "True" : "False") : "7.5";
  }
};

TEST_F(SearBatch, EachFlagItemChangesTheTickedListedRowsOnly) {
  for (const TBatchFlag& flag : BatchFlags()) {
    SCOPED_TRACE(flag.item);
    const Orders o = Prepare(flag);
    // b's starting value is not kept because it already equals Wanted; a, c and d are compared
    // after the OK run.
    const std::string before[] = {Value(o.a, flag), Value(o.c, flag), Value(o.d, flag)};

    // The cancelled run comes first, so the check on a shows that Cancel wrote nothing.
    prompts.ExpectMessage(flag.question, IDCANCEL);
    sear->MenuItem(flag.item).Click();
    EXPECT_EQ(Value(o.a, flag), before[0]) << "Cancel changes nothing";

    prompts.ExpectMessage(flag.question, IDOK).ExpectMessage(flag.done);
    sear->MenuItem(flag.item).Click();
    EXPECT_EQ(Value(o.a, flag), Wanted(flag));
    EXPECT_EQ(Value(o.b, flag), Wanted(flag));
    EXPECT_EQ(Value(o.c, flag), before[1]);
    EXPECT_EQ(Value(o.d, flag), before[2]);
    // The ticks stay, and the changed rows stay listed until the next query.
    EXPECT_EQ(Rows("fhm", "SEL", {"BH"}).size(), 3u);
    // a, b and c stay listed: d was never in the list and no new query has run.
    EXPECT_EQ(sear->FHMQ.RecordCount(), 3);
    // The form is closed and every fhm row deleted, so the next item's Prepare opens a new list
    // over only its own four orders.
    sear.reset();
    for (const std::string& bh : Rows("fhm", "", {"BH"})) {
      auto t = Table("fhm", "BH=" + bh);
      t->Delete();
    }
  }
}

// With nothing ticked the question and the success message still appear, and no row ends up with
// YFH set.
TEST_F(SearBatch, NoTickedRowStillAsksAndReports) {
  AddOrder({{"SName", "a"}});
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("是否将选中的进行批量设置成已发货?", IDOK).ExpectMessage("成功批量设置成已发货");
  s.MenuItem("N17").Click();
  EXPECT_EQ(Rows("fhm", "YFH", {"BH"}).size(), 0u);
}

TEST_F(SearBatch, ABatchDeleteTakesTheTickedOrdersAndOnlyTheirLines) {
  // a has two detail lines, so the check on fhd shows that all lines of a deleted order go, not
  // just one.
  const int32_t a = StoreOrder({{"SName", "a"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"a1", "a2"});
  const int32_t b = StoreOrder({{"SName", "b"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"b1"});
  const int32_t c = StoreOrder({{"SName", "c"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"c1"});
  TSearFormState& s = OpenAndShow();
  TickListed(s, {a, c});

  // With IsDelDD set the batch delete asks for a password instead of the yes/no question; the
  // answer is compared with DelDDPwd.
  program.IsDelDD = true;
  program.DelDDPwd = "pw";
  // std::nullopt answers the input as cancelled: no message follows and nothing is deleted.
  prompts.ExpectInput(std::nullopt, "请输入删除密码:");
  s.DelAllBtnClick();
  prompts.ExpectInput("wrong", "请输入删除密码:").ExpectMessage("密码不正确,不能删除订单");
  s.DelAllBtnClick();
  EXPECT_EQ(OrderCount(), 3u);
  prompts.ExpectInput("pw", "请输入删除密码:").ExpectMessage("批量删除成功");
  s.DelAllBtnClick();
  // History(0) is the first, cancelled prompt; it is recorded as a password entry with the
  // delete-confirm caption.
  EXPECT_TRUE(prompts.History().at(0).password);
  EXPECT_EQ(prompts.History().at(0).caption, "删除确认");
  EXPECT_EQ(Rows("fhm", "", {"SName"}), std::vector<std::string>{"b"});
  EXPECT_EQ(Rows("fhd", "", {"HWName"}), std::vector<std::string>{"b1"});
  // After the delete the list is queried again, showing only b, and the detail grid shows b's
  // single line.
  EXPECT_EQ(Listed("SName"), "b");
  EXPECT_EQ(s.FHDQ.RecordCount(), 1);

  // Without a password: the question, Cancel keeps everything.
  program.IsDelDD = false;
  // IsDelDD is now off, so the same button asks the plain question instead of a password.
  TickListed(s, {b});
  prompts.ExpectMessage("是否将选中的进行删除?", IDCANCEL);
  s.DelAllBtnClick();
  EXPECT_EQ(OrderCount(), 1u);
  prompts.ExpectMessage("是否将选中的进行删除?", IDOK).ExpectMessage("批量删除成功");
  s.DelAllBtnClick();
  EXPECT_EQ(OrderCount(), 0u);
  EXPECT_TRUE(Rows("fhd", "", {"HWName"}).empty());
}

// A single delete asks its question first and only then the password; Cancel at the question skips
// the password.
TEST_F(SearBatch, ASingleDeleteAsksThenThePasswordAndClearsTheMainWindowsOrder) {
  const int32_t a = StoreOrder({{"SName", "a"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"a1"});
  const int32_t b = StoreOrder({{"SName", "b"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"b1", "b2"});
  // The main window holds b as its current order, so deleting b must clear it there.
  program.CurBH = b;
  main.NameEdit.SetText("b");
  TSearFormState& s = OpenAndShow();

  program.IsDelDD = true;
  program.DelDDPwd = "pw";
  // N8 acts on the list's current row, so b is located first.
  ASSERT_TRUE(s.FHMQ.Locate("BH", Variant(b), {}));
  prompts.ExpectMessage("是否删除该订单记录?", IDCANCEL);
  s.MenuItem("N8").Click();
  prompts.ExpectMessage("是否删除该订单记录?", IDOK).ExpectInput("bad").ExpectMessage("密码不正确,不能删除订单");
  s.MenuItem("N8").Click();
  EXPECT_EQ(OrderCount(), 2u);
  // A wrong password leaves both orders and the main window's current order untouched.
  EXPECT_EQ(program.CurBH, b);

  prompts.ExpectMessage("是否删除该订单记录?", IDOK).ExpectInput("pw");
  s.MenuItem("N8").Click();
  EXPECT_EQ(Rows("fhm", "", {"SName"}), std::vector<std::string>{"a"});
  EXPECT_EQ(Rows("fhd", "", {"HWName"}), std::vector<std::string>{"a1"});
  // Deleting the main window's own order resets CurBH to 0, empties its name edit and leaves dm's
  // FHDataSet with no rows.
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_EQ(main.NameEdit.Text(), "");
  EXPECT_EQ(dm->FHDataSet.RecordCount(), 0);

  // Another order than the main window's: the form is left alone.
  program.IsDelDD = false;
  // CurBH 99 is not a or b, so deleting a must not touch the main window.
  program.CurBH = 99;
  main.NameEdit.SetText("x");
  ASSERT_TRUE(s.FHMQ.Locate("BH", Variant(a), {}));
  prompts.ExpectMessage("是否删除该订单记录?", IDOK);
  s.MenuItem("N8").Click();
  EXPECT_EQ(OrderCount(), 0u);
  EXPECT_EQ(main.NameEdit.Text(), "x");
  EXPECT_EQ(program.CurBH, 99);
  // No prompt is scripted for this click, since the list is now empty.
  s.MenuItem("N8").Click();  // an empty list: nothing asked
}

}  // namespace
}  // namespace quillo
