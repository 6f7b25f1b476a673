// Filling the detail lines and the goods text from lists of item values:
// one line per item, short names and codes, numbers with "+++", the amount
// rule on posting, snapshot codes consumed in order, and column lists.
#include "DataModuleFixture.h"

namespace quillo::datamtest {
namespace {

using Items = std::vector<std::string>;

class FormListsTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Add("sptable", {{"SPName", "保温杯"}, {"SPJC", "杯"}, {"SPBM", "B01"}});
    Add("sptable", {{"SPName", "茶壶"}, {"SPJC", "壶"}, {"SPBM", "H02"}});
    ASSERT_TRUE(dm->OpenTable(dm->SPJCQ, dm->DatabasePath(), "sptable", "", "ID", false));
  }
  void TearDown() override {
    dm->SPJCQ.Close();
    DataModuleTest::TearDown();
  }

  void List(std::string_view label, Items values) { dm->SetValueListMainForm(label, values); }

  // The detail lines in order, each as the listed fields joined by "|".
  Items Lines(const std::vector<std::string>& fields) {
    Items rows;
    TMemoryDataSet& ds = dm->FHDataSet;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      std::string row;
      for (const std::string& f : fields) row += (row.empty() ? "" : "|") + ds.FieldByName(f).AsString();
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(FormListsTest, NamesAndQuantitiesMakeOneGoodsLinePerItem) {
  main.IECCB11.SetChecked(true);
  main.IECCB4.SetChecked(true);
  main.IECCB13.SetChecked(true);
  main.IECCB5.SetChecked(true);
  main.IECCB6.SetChecked(true);
  List("商品名称;", {"保温 杯", "茶壶"});
  List("件数;", {"2", " 1 "});
  EXPECT_EQ(main.SPNameMemo.Text(), "B01杯 (2件)\r\nH02壶 (1件)\r\n");
  EXPECT_EQ(main.JSEdit.Text(), "3");
  EXPECT_EQ(Lines({"XH", "HWName", "SPBM", "SL"}), (Items{"1|杯|B01|2", "2|壶|H02|1"}));

  // Without short names the titles stay; unknown titles have no code.
  dm->FHDataSet.EmptyDataSet();
  main.SPNameMemo.SetText("");
  main.IECCB5.SetChecked(false);
  main.IECCB6.SetChecked(false);
  main.NJDWEdit.SetText("个");
  List("商品名称;", {"保温杯", "花瓶"});
  List("单价;", {"12.5", "3"});
  main.IECCB10.SetChecked(true);
  List("单价;", {"12.5", "3"});
  EXPECT_EQ(main.SPNameMemo.Text(), "B01保温杯 (12.5元/个)\r\n花瓶 (3元/个)\r\n");
  EXPECT_EQ(Lines({"HWName", "SPBM", "DJ"}), (Items{"保温杯|B01|12.5", "花瓶||3"}));
}

TEST_F(FormListsTest, EmptyPartsStillTakeTheirLineExceptAttributes) {
  List("商品名称;", {"a", "b", "c"});  // no option: empty parts, one line each
  EXPECT_EQ(main.SPNameMemo.Lines().Count(), 3);
  main.IECCB7.SetChecked(true);
  main.XQFilteEdit.SetText("赠品");
  List("商品属性;", {"红", " 赠品 ", "蓝"});
  EXPECT_EQ(main.SPNameMemo.Text(), " [红]\r\n\r\n [蓝]\r\n");
  main.SPNameMemo.SetText("");
  List("套餐;", {"", "套餐二"});  // on an empty text attributes add only their own lines
  EXPECT_EQ(main.SPNameMemo.Text(), " [套餐二]\r\n");
  EXPECT_EQ(Lines({"XH", "SPATT", "SPACKAGE"}), (Items{"1|红|", "2|赠品|套餐二", "3|蓝|"}));
  main.SPNameMemo.SetText("x\r\n");
  main.IECCB4.SetChecked(true);
  List("件数;", {"1", "2"});  // past the last line nothing is written
  EXPECT_EQ(main.SPNameMemo.Text(), "x (1件)\r\n");
}

TEST_F(FormListsTest, ProductCodesGoInFrontUnlessTheLineHasThem) {
  main.IECCB13.SetChecked(true);
  main.SPNameMemo.SetText("杯\r\nA9 壶\r\n");
  List("商品编码;", {"B01", "A9"});
  EXPECT_EQ(main.SPNameMemo.Text(), "B01 杯\r\nA9 壶\r\n");
  EXPECT_EQ(Lines({"SPBM"}), (Items{"B01", "A9"}));
}

TEST_F(FormListsTest, NumbersWithPlusesSignsAndTheAmountRule) {
  List("件数;", {"2", "1.5", "x"});
  EXPECT_EQ(main.JSEdit.Text(), "3.5");  // the sum reads floats, the lines integers
  List("单价;", {"3", "2", ""});
  List("金额;", {"10", "4+++5", "7"});
  EXPECT_EQ(Lines({"SL", "DJ", "JE"}), (Items{"2|3|6", "0|2|5", "0|0|7"}));
  List("优惠金额;", {"1+++2", "", "0.5"});
  List("-优惠金额;", {"1", "", ""});
  EXPECT_EQ(Lines({"YHJE", "JE"}), (Items{"2|8", "0|5", "0.5|7"}));
  List("整单优惠;", {"1", " ", "2"});
  List("-整单优惠;", {"0.5"});
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "2.5");
  EXPECT_EQ(main.DBGridEh1.FooterSum("JE"), 20);
}

TEST_F(FormListsTest, SnapshotCodesAreReadThenConsumedInItemOrder) {
  TWebCJFormState browser;
  browser.PageSnapshotIds = {"s1", "s2", "s3"};
  browser.PageMerchantCodes = {"M1", "M2", " M3 "};
  windows.WebCJForm = &browser;
  main.IECCB11.SetChecked(true);
  main.IECCB13.SetChecked(true);
  List("快照编号;", {"s3 ", "s9", "s1"});
  List("商品名称;", {"花瓶", "保温杯", "茶壶"});
  EXPECT_EQ(main.SPNameMemo.Text(), "M3花瓶\r\nB01保温杯\r\nM1茶壶\r\n");
  EXPECT_EQ(Lines({"SPBM"}), (Items{"M3", "B01", "M1"}));
  EXPECT_EQ(browser.PageSnapshotIds, Items{"s2"});
  EXPECT_EQ(browser.PageMerchantCodes, Items{"M2"});

  // Lists of another length than the snapshot ids, or no browser: the table's code.
  EXPECT_EQ(dm->GetSPBMFromList({"保温杯"}, 0, false), "B01");
  windows.WebCJForm = nullptr;
  EXPECT_EQ(dm->GetSPBMFromList({"茶壶", "x", "y"}, 0, true), "H02");
}

TEST_F(FormListsTest, ColumnListsAreCutByTheNumberOfLabels) {
  main.IECCB11.SetChecked(true);
  dm->SetValueALLListMainForm("商品名称;件数;金额;", {"保温杯", "2", "10", "茶壶", "1", "5", "多余"});
  EXPECT_EQ(Lines({"HWName", "SL", "JE"}), (Items{"保温杯|2|10", "茶壶|1|5"}));
  EXPECT_EQ(main.JSEdit.Text(), "3");
  dm->SetValueALLListMainForm("商品名称", {"a", "b"});  // no label: nothing, and no division by zero
  EXPECT_EQ(dm->FHDataSet.RecordCount(), 2);
  Items decoded = {"&#20013;", "a;b"};
  dm->SetValueListMainForm("商品属性;", decoded);
  EXPECT_EQ(decoded, (Items{"中", "ab"}));
}

}  // namespace
}  // namespace quillo::datamtest
