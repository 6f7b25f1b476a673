#include "integration/collection/CollectionToTable.h"

#include "CollectionFixture.h"
#include "core/schema/SchemaDataSet.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "integration/collection/OrderTableTarget.h"
#include "integration/collection/RuleTables.h"
#include "platform/text/ConvertError.h"
#include "platform/text/DateTime.h"

namespace quillo::collecttest {
namespace {

// An order-head row being inserted, as the import holds it.
class CollectionToTableTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    CreateDataSetLike(row, DeliveredTableSchema("fhm"));
    row.Append();
  }

  // A class-A set chosen by a tab in the text.
  void AddTabSet(int id) {
    Add("Regm", {{"BH", id}, {"ID", id}, {"PageLei", "A"}, {"PageName", "剪切板"}, {"PageUrl", ""},
                 {"PageTjStr1", "\\t"}, {"PageTjStr2", ""}, {"PageTjLei", ""}});
  }

  std::string Fields(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : "|") + row.FieldByName(n).AsString();
    return all;
  }

  TMemoryDataSet row;
};

TEST_F(CollectionToTableTest, EachLabelWritesItsFieldAndTheAddressLosesQuotes) {
  SetLabelledField(row, "姓名;", " 张三 ");
  SetLabelledField(row, "昵称;", "nick");
  SetLabelledField(row, "目的地;", "杭州");
  SetLabelledField(row, "地址;", "  'West' Lake 路'1号'  ");
  SetLabelledField(row, "电话;", "0571-1");
  SetLabelledField(row, "手机;", "138");
  SetLabelledField(row, "邮编;", "310000");
  SetLabelledField(row, "订单日期;", "2024-05-06 07:08:09");
  // Labels of the form alone, a label without its ";" and the ";" alone change nothing.
  for (const char* other : {"天猫收货;", "单位;", "商品名称;", "姓名", ";"}) SetLabelledField(row, other, "x");
  EXPECT_EQ(Fields({"SName", "SDW", "SMDD", "SAddress", "SPhone", "SMobile", "SCode"}),
            " 张三 |nick|杭州|West Lake 路1号|0571-1|138|310000");
  EXPECT_EQ(row.FieldByName("SOrderDate").AsDateTime(), EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0));
}

TEST_F(CollectionToTableTest, LabelListItemsEachTakeOneLine) {
  // Three labels, two lines: the third label finds no line.
  row.FieldByName("SAddress").SetAsString("kept");
  SetLabelledFieldList(row, "姓名;手机;地址;", {" 张三 ", "138"});
  EXPECT_EQ(Fields({"SName", "SMobile", "SAddress"}), "张三|138|kept");
  // A range item takes a line position too: 邮编; reads line 1.
  SetLabelledFieldList(row, "NN2:3@地址;邮编;", {"a", " b ", "c", "d"});
  EXPECT_EQ(Fields({"SAddress", "SCode"}), "bc|b");
  // Text after the last ";" is no item.
  SetLabelledFieldList(row, "邮编;目的地", {"1", "2"});
  EXPECT_EQ(Fields({"SCode", "SMDD"}), "1|");
}

TEST_F(CollectionToTableTest, StepsRunInTheTableDialect) {
  AddTabSet(7);
  // The tidying keeps tabs: the split cuts at them.
  AddStep(7, "", "\\t", "S", "3", "姓名;手机;NN3:3@地址;", "N");
  AddStep(7, "", "\\d+", "C", "\\d", "邮编;", "1");        // C writes nothing
  AddStep(7, "GS", "", "", "", "邮编;", "");              // nor does GS
  AddStep(7, "T", "(?<=\\t)\\d+", "M", "", "电话;", "N");  // T leaves the page as it is
  AddStep(7, "", "", "MR", "", "昵称;", "");               // a hand-over code: the value as it stands
  AddStep(7, "F", "\\d+", "M", "", "目的地;", "1");        // list mode hands over the value too
  dm->GetHtmlToDB(row, "  张三\t13800000000\t'浙江' 杭州\r\n  ");
  EXPECT_EQ(Fields({"SName", "SMobile", "SAddress", "SCode", "SPhone", "SDW", "SMDD"}),
            "张三|13800000000|浙江 杭州||13800000000|13800000000|13800000000");
  EXPECT_EQ(row.State(), dsInsert);
  EXPECT_FALSE(dm->MD.Active());
  EXPECT_FALSE(dm->DD.Active());
}

TEST_F(CollectionToTableTest, NoTextOrNoSetLeavesTheRecord) {
  AddTabSet(7);
  AddStep(7, "", "^\\S+", "M", "", "姓名;", "N");
  row.FieldByName("SName").SetAsString("kept");
  // No tab: no set. A capture of class E whose W twin would fit is not swapped.
  for (const char* text : {"", "张三", "KVSOFTIE9Su\tKVSOFTIE9E<p>张三\t1"}) {
    dm->GetHtmlToDB(row, text);
    EXPECT_EQ(Fields({"SName"}), "kept") << text;
  }
  dm->GetHtmlToDB(row, "张三\t1");
  EXPECT_EQ(Fields({"SName"}), "张三");
}

TEST_F(CollectionToTableTest, AValueTheFieldCannotTakeReachesTheCaller) {
  AddTabSet(7);
  AddStep(7, "", "^\\S+", "M", "", "姓名;", "N");
  AddStep(7, "", "(?<=\\t).*", "M", "", "订单日期;", "N");
  EXPECT_THROW(dm->GetHtmlToDB(row, "张三\tno date"), EConvertError);
  EXPECT_EQ(row.State(), dsInsert);
  EXPECT_EQ(Fields({"SName"}), "张三");
  EXPECT_FALSE(dm->MD.Active());
  EXPECT_FALSE(dm->DD.Active());
}

TEST_F(CollectionToTableTest, HeldRuleTablesAreReadOnceUntilReleased) {
  AddTabSet(7);
  AddStep(7, "", "^\\S+", "M", "", "姓名;", "N");
  dm->HoldRuleTables();
  dm->GetHtmlToDB(row, "甲\t1");
  AddStep(7, "", "\\d$", "M", "", "邮编;", "N");  // not seen while held
  dm->GetHtmlToDB(row, "乙\t2");
  EXPECT_EQ(Fields({"SName", "SCode"}), "乙|");
  dm->ReleaseRuleTables();
  dm->GetHtmlToDB(row, "丙\t3");
  EXPECT_EQ(Fields({"SName", "SCode"}), "丙|3");
}

}  // namespace
}  // namespace quillo::collecttest
