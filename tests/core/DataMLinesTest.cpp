// The shown order's lines: the amount rule, the refused empty line number,
// no table and no question while no order is shown, and with an order the
// write-through to fhd and the goods total in fhm.SJE.
#include <filesystem>

#include "DataModuleFixture.h"
#include "platform/text/NumberText.h"

namespace quillo::datamtest {
namespace {

// Helpers act on FHDataSet, the shown order's lines, and read fhd and fhm back to see what the
// line events wrote.
class LinesTest : public DataModuleTest {
 protected:
  TMemoryDataSet& Lines() { return dm->FHDataSet; }

  // Posting fires the dataset's post handling. Append opens a new row first, so Put inserts the
  // line.
  void Put(const Row& values) {
    for (const auto& [name, value] : values) Lines().FieldByName(name).SetValue(value);
    Lines().Post();
  }
  void Append(const Row& values) {
    Lines().Append();
    Put(values);
  }
  double Field(const char* name) { return Lines().FieldByName(name).AsFloat(); }

  // Stores an fhm head with SJE 0 and makes it current through CurBH, so lines posted afterwards
  // belong to that BH.
  int32_t ShowStoredOrder() {
    const int32_t bh = Add("fhm", {{"SName", "张三"}, {"SJE", 0}});
    program.CurBH = bh;
    return bh;
  }
  std::vector<std::string> StoredLines(int32_t bh) {
    return Rows("fhd", "BH=" + std::to_string(bh), {"XH", "HWName", "SL", "DJ", "YHJE", "JE"}, "XH_index");
  }
  std::string StoredTotal(int32_t bh) {
    // Gives "(no order)" when no fhm row has this BH; the gone-order test relies on that.
    return dm->ResultDBFieldStr("", "fhm", "BH=" + std::to_string(bh), "BH", "SJE", "(no order)");
  }
};

TEST_F(LinesTest, AmountIsQuantityTimesPricePlusDiscountWhenBothAreSet) {
  // With SL and DJ both set, JE = 2 × 5 + (−1) = 9, which overwrites the typed 100.
  Append({{"XH", 1}, {"SL", 2}, {"DJ", 5}, {"YHJE", -1}, {"JE", 100}});
  EXPECT_EQ(Field("JE"), 9);
  Append({{"XH", 2}, {"SL", 0}, {"DJ", 5}, {"JE", 7}});
  EXPECT_EQ(Field("JE"), 7);  // no quantity: the amount typed stays
  Append({{"XH", 3}, {"SL", 3}, {"JE", 8}});
  EXPECT_EQ(Field("JE"), 8);  // no price either
  // The footer sums the posted amounts: 9 + 7 + 8 = 24.
  EXPECT_EQ(main.DBGridEh1.FooterSum("JE"), 24);
}

TEST_F(LinesTest, EmptyLineNumberIsRefusedWithOrWithoutAnOrder) {
  for (bool withOrder : {false, true}) {
    SCOPED_TRACE(withOrder);
    program.CurBH = withOrder ? ShowStoredOrder() : 0;
    // The message must be expected before Post, which then raises EAbort.
    prompts.ExpectMessage("序号不能为空");
    Lines().Append();
    Lines().FieldByName("HWName").SetAsString("杯");
    EXPECT_THROW(Lines().Post(), EAbort);
    EXPECT_EQ(Lines().State(), dsInsert);  // the line stays for the number to be typed
    // Cancel drops the inserted row, so the next pass of the loop starts with no lines.
    Lines().Cancel();
    if (withOrder) {
      EXPECT_TRUE(StoredLines(program.CurBH).empty());
    }
  }
}

TEST_F(LinesTest, WithoutAStoredOrderNoTableIsTouchedAndNothingAsked) {
  program.CurBH = 0;
  program.ExePath = Path("gone") + "/";  // any table access would fail here
  Append({{"XH", 1}, {"SL", 1}, {"DJ", 2}});
  Lines().Edit();
  Put({{"SL", 3}});
  EXPECT_EQ(Field("JE"), 6);
  // With no order shown, Delete asks nothing, so the prompt history stays empty.
  Lines().Delete();
  EXPECT_EQ(Lines().RecordCount(), 0);
  EXPECT_TRUE(prompts.History().empty());
}

TEST_F(LinesTest, WithAStoredOrderLinesReachFhdAndTheTotalFollows) {
  const int32_t other = Add("fhm", {{"SName", "李四"}});
  // A line of another order is stored first, so a greater ID on the new line shows that it got a
  // fresh fhd key.
  const int32_t otherLine = Add("fhd", {{"BH", other}, {"XH", 1}, {"HWName", "别单"}, {"JE", 50}});
  const int32_t bh = ShowStoredOrder();

  // JE is computed as 2 × 5 − 1 = 9. The second line carries only JE 3, so the stored total is 12.
  Append({{"XH", 1}, {"HWName", "杯"}, {"SL", 2}, {"DJ", 5}, {"YHJE", -1}});
  const int32_t id = Lines().FieldByName("ID").AsInteger();
  EXPECT_GT(id, otherLine);
  Append({{"XH", 2}, {"HWName", "碗"}, {"JE", 3}});
  EXPECT_EQ(StoredLines(bh), (std::vector<std::string>{"1|杯|2|5|-1|9", "2|碗|0|0|0|3"}));
  EXPECT_EQ(StoredTotal(bh), "12");

  ASSERT_TRUE(Lines().Locate("XH", 1, 0));
  Lines().Edit();
  // Setting SL to 4 gives 4 × 5 − 1 = 19, and the total becomes 19 + 3 = 22.
  Put({{"SL", 4}});
  EXPECT_EQ(Lines().FieldByName("ID").AsInteger(), id);  // the same row, edited
  EXPECT_EQ(StoredLines(bh)[0], "1|杯|4|5|-1|19");
  EXPECT_EQ(StoredTotal(bh), "22");

  prompts.ExpectMessage("是否删除该发货明细资料", IDCANCEL);
  // Answering IDCANCEL makes Delete raise EAbort, and both the form line and the stored line
  // remain.
  EXPECT_THROW(Lines().Delete(), EAbort);
  EXPECT_EQ(Lines().RecordCount(), 2);
  EXPECT_EQ(StoredLines(bh).size(), 2u);

  prompts.ExpectMessage("是否删除该发货明细资料", IDOK);
  Lines().Delete();
  EXPECT_EQ(Lines().RecordCount(), 1);
  EXPECT_EQ(StoredLines(bh), std::vector<std::string>{"2|碗|0|0|0|3"});
  EXPECT_EQ(StoredTotal(bh), "3");
  EXPECT_EQ(StoredTotal(bh), FloatToStr(main.DBGridEh1.FooterSum("JE")));
  EXPECT_EQ(Rows("fhd", "BH=" + std::to_string(other), {"ID", "HWName"}),
            std::vector<std::string>{std::to_string(otherLine) + "|别单"});
}

TEST_F(LinesTest, ALineWhoseRowIsNotAmongTheOrdersGetsANewRowOfThisOrder) {
  const int32_t other = Add("fhm", {{"SName", "李四"}});
  const int32_t otherLine = Add("fhd", {{"BH", other}, {"XH", 1}, {"HWName", "别单"}});
  const int32_t bh = ShowStoredOrder();
  Add("fhd", {{"BH", bh}, {"XH", 1}, {"HWName", "本单"}});

  // Lines filled without events, as an order load does, carrying a foreign ID.
  dm->SetFHDataSetEvents(false);
  Append({{"ID", otherLine}, {"XH", 2}, {"HWName", "杯"}});
  dm->SetFHDataSetEvents(true);
  Lines().Edit();
  // Once the events are attached again, the edit stores the row as a new fhd row of this order,
  // and the other order's row is left as it was.
  Put({{"JE", 5}});

  const int32_t newId = Lines().FieldByName("ID").AsInteger();
  EXPECT_NE(newId, otherLine);
  EXPECT_EQ(Rows("fhd", "BH=" + std::to_string(bh), {"XH", "HWName", "JE"}, "XH_index"),
            (std::vector<std::string>{"1|本单|0", "2|杯|5"}));
  EXPECT_EQ(Rows("fhd", "ID=" + std::to_string(otherLine), {"BH", "HWName"}),
            std::vector<std::string>{std::to_string(other) + "|别单"});
}

TEST_F(LinesTest, AnOrderThatIsGoneGetsNoLinesAndNoPhantomHead) {
  const int32_t bh = ShowStoredOrder();
  {
    // Deletes the only fhm row, the shown order. The table handle is released at the closing
    // brace.
    auto heads = Table("fhm");
    heads->Delete();
  }
  Append({{"XH", 1}, {"HWName", "杯"}, {"JE", 4}});
  // A null ID shows the line was never stored.
  EXPECT_TRUE(Lines().FieldByName("ID").IsNull());
  EXPECT_TRUE(Rows("fhd", "", {"ID"}).empty());
  EXPECT_TRUE(Rows("fhm", "", {"BH"}).empty());
  prompts.ExpectMessage("是否删除该发货明细资料", IDOK);
  Lines().Delete();  // a line never stored: nothing to delete, nothing added
  EXPECT_TRUE(Rows("fhm", "", {"BH"}).empty());
  EXPECT_EQ(StoredTotal(bh), "(no order)");
}

TEST_F(LinesTest, AnUnreadableDatabaseFailsTheLineInsteadOfDroppingTheWrite) {
  ShowStoredOrder();
  Append({{"XH", 1}, {"HWName", "杯"}});
  // Moving this file away makes every database access in the rest of the test fail.
  std::filesystem::rename(Path(kRegulationFile), Path("moved.tdb"));
  Lines().Edit();
  Lines().FieldByName("SL").SetAsFloat(2);
  EXPECT_THROW(Lines().Post(), EDatabaseError);
  // The row stays in edit state, so the typed change is kept.
  EXPECT_EQ(Lines().State(), dsEdit);
  Lines().Cancel();
  prompts.ExpectMessage("是否删除该发货明细资料", IDOK);
  EXPECT_THROW(Lines().Delete(), EDatabaseError);
  // Delete fails too, and the line remains in the form.
  EXPECT_EQ(Lines().RecordCount(), 1);
}

}  // namespace
}  // namespace quillo::datamtest
