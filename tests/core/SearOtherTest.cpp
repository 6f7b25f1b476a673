// The order list's other items: rule learning, the Excel export of the
// grid, the logistics pages, the YTO withdraw's visibility and the windows
// other work fills in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "SearFixture.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/schema/DatabasePassword.h"
#include "platform/data/GridExport.h"
#include "platform/testing/ScriptedFileDialogs.h"

namespace quillo {
namespace {

using datamtest::Row;

// Each ';'-separated number becomes one page on kTradeHost with the fixed biz_type=200 after it;
// the empty piece after a trailing ';' and an empty input give no page.
TEST(LogisticsPages, OnePagePerOrderNumberEachEncoded) {
  const std::string path = std::string(kTradeHost) + "/trade/logistics_status.htm?logis_type=1&biz_order_id=";
  EXPECT_EQ(LogisticsPageUrls("a;b;"), (std::vector<std::string>{path + "a&biz_type=200", path + "b&biz_type=200"}));
  EXPECT_EQ(LogisticsPageUrls("123"), (std::vector<std::string>{path + "123&biz_type=200"}));
  EXPECT_TRUE(LogisticsPageUrls("").empty());
  // A collected text cannot add query keys or leave the page.
  EXPECT_EQ(LogisticsPageUrls("1&biz_type=1#x /订")[0],
            path + "1%26biz_type%3D1%23x%20%2F%E8%AE%A2&biz_type=200");
}

// RulesNow opens the rule database beside the program with the fixed password and returns every
// GZTable row as SHEN|SHI|QU|JD|KDGS, sorted so the checks do not depend on the table's own order.
class SearOther : public datamtest::SearTest {
 protected:
  std::vector<std::string> RulesNow() {
    TKelpTable t;
    t.SetDatabaseName(program.ExePath + "KDDGZ.tdb");
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName("GZTable");
    t.Open();
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      std::string row;
      // The bar goes before every field but the first, so an empty field shows as two bars in a
      // row, as in "上海|浦东|||申通".
      for (const char* f : {"SHEN", "SHI", "QU", "JD", "KDGS"}) row += std::string(row.empty() ? "" : "|") + t.FieldByName(f).AsString();
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_F(SearOther, RuleLearningAddsAndUpdatesByProvinceCityDistrict) {
  ASSERT_TRUE(std::filesystem::exists(program.ExePath + "KDDGZ.tdb"));
  // The rule file ships with rules of its own, so the checks count relative to this number.
  const size_t delivered = RulesNow().size();
  // The spaces around the address and the courier are trimmed. The address has five words, but the
  // learnt rule takes only SHEN, SHI and QU and leaves JD empty.
  AddOrder({{"SAddress", " 浙江省 杭州市 西湖区 文三路 100号 "}, {"SKDD", " 中通 "}});
  // Two words fill SHEN and SHI only; QU and JD stay empty.
  AddOrder({{"SAddress", "上海 浦东"}, {"SKDD", "申通"}});
  AddOrder({{"SAddress", "江苏省 南京市 鼓楼区 中山路"}, {"SKDD", ""}});  // no courier: not learnt
  AddOrder({{"SAddress", ""}, {"SKDD", "圆通"}});                          // no address: not learnt
  TSearFormState& s = OpenAndShow();

  // Answering Cancel learns nothing.
  prompts.ExpectMessage("是否学习现有的快递打印至快递规则中?", IDCANCEL);
  s.Click("KDDSetBtn");
  EXPECT_EQ(RulesNow().size(), delivered);

  prompts.ExpectMessage("是否学习现有的快递打印至快递规则中?").ExpectMessage("成功导入至快递规则中");
  s.Click("KDDSetBtn");
  std::vector<std::string> rules = RulesNow();
  // Only the two orders with both an address and a courier were learnt.
  EXPECT_EQ(rules.size(), delivered + 2);
  EXPECT_NE(std::find(rules.begin(), rules.end(), "浙江省|杭州市|西湖区||中通"), rules.end());
  EXPECT_NE(std::find(rules.begin(), rules.end(), "上海|浦东|||申通"), rules.end());

  // The same district with another courier: the rule is updated, not added.
  AddOrder({{"SAddress", "浙江省 杭州市 西湖区 天目山路"}, {"SKDD", "韵达"}});
  // The search reloads the list so the order just added is among those learnt.
  s.SearButtonClick();
  prompts.ExpectMessage("是否学习现有的快递打印至快递规则中?").ExpectMessage("成功导入至快递规则中");
  s.Click("KDDSetBtn");
  rules = RulesNow();
  EXPECT_EQ(rules.size(), delivered + 2);
  EXPECT_NE(std::find(rules.begin(), rules.end(), "浙江省|杭州市|西湖区||韵达"), rules.end());
  // The rule query is closed again once learning ends.
  EXPECT_FALSE(s.KDGZQ.Active());
}

TEST(AddressParts, FourWordsPadded) {
  // Splits at spaces into four parts; whatever follows the third space stays in the fourth, and a
  // shorter address is padded with empty parts.
  EXPECT_EQ(AddressParts("a b c d e"), (std::vector<std::string>{"a", "b", "c", "d e"}));
  EXPECT_EQ(AddressParts("a b"), (std::vector<std::string>{"a", "b", "", ""}));
}

TEST_F(SearOther, TheExcelExportWritesTheListedRowsAndCancelWritesNothing) {
  AddOrder({{"SName", "甲一"}, {"SAddress", "地址一"}});
  AddOrder({{"SName", "乙二"}, {"SAddress", "地址二"}});
  TSearFormState& s = OpenAndShow();
  ScriptedFileDialogs files;
  ScopedPort<FileDialogPort> port(files);
  // A save dialog answered with no path writes no file.
  files.Expect(TFileDialogKind::Save, std::nullopt);
  s.MenuItem("DDOutItem").Click();
  EXPECT_FALSE(std::filesystem::exists(Path("orders.XLSx")));

  // The name is chosen with the upper-case .XLS ending; the workbook appears under the .XLSx name
  // checked below.
  files.Expect(TFileDialogKind::Save, Path("orders.XLS"));
  prompts.ExpectMessage("订单XLS文档保存成功");
  s.MenuItem("DDOutItem").Click();
  // The save dialog offered the workbook filter.
  EXPECT_EQ(files.History().at(0).dialog.filter, kXlsxFileFilter);
  const std::string book = Path("orders.XLSx");  // ".xls" in any case made a workbook name
  ASSERT_TRUE(std::filesystem::exists(book));
  // Read back with unzip, outside our own code: the names and a column title.
  std::string xml;
  // unzip -p writes every part under xl/ of the workbook to the pipe; its error output is
  // discarded, so a missing or broken file shows only as empty text.
  FILE* pipe = popen(("unzip -p '" + book + "' 'xl/*' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer;
  // fread returns 0 at the end of the pipe, which ends the loop; each chunk is appended as read.
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) xml.append(buffer.data(), n);
  pclose(pipe);
  // Both names, the second address and a column title must appear in the workbook's XML.
  for (const char* text : {"甲一", "乙二", "地址二", "详细地址"}) EXPECT_NE(xml.find(text), std::string::npos) << text;
}

TEST_F(SearOther, TheYtoWithdrawShowsForAYtoElectronicNumberOnly) {
  AddOrder({{"SName", "a"}, {"SKDD", "圆通电子"}, {"SKDDH", "880001"}});
  AddOrder({{"SName", "b"}, {"SKDD", "圆通电子"}, {"SKDDH", ""}});
  AddOrder({{"SName", "c"}, {"SKDD", "圆通"}, {"SKDDH", "1"}});
  TSearFormState& s = OpenAndShow();
  // Only the first order has the electronic courier with a tracking number; the second lacks the
  // number and the third has another courier.
  const bool wanted[] = {true, false, false};
  for (int row = 1; row <= 3; ++row) {
    s.FHMQ.SetRecNo(row);
    // The popup handler sets the item's visibility from the current row, so it is run after each
    // row change.
    s.PopupMenu1Popup();
    EXPECT_EQ(s.MenuItem("UnYTDZItem").Visible, wanted[row - 1]) << row;
  }
  // The withdraw asks first, and the question is answered with Cancel here.
  prompts.ExpectMessage("是否取消该笔电子订单,取消后该笔订单可能无法再获取单号打印", IDCANCEL);
  s.FHMQ.SetRecNo(1);
  s.MenuItem("UnYTDZItem").Click();
}

TEST_F(SearOther, BatchSmsNeedsTickedOrdersAndComesBackToTheOrder) {
  const int32_t a = AddOrder({{"SName", "a"}});
  const int32_t b = AddOrder({{"SName", "b"}});
  TSearFormState& s = OpenAndShow();
  int shown = 0;
  // The hook runs while ScanQ holds the ticked orders, only a here.
  s.ShowBatchSMS = [&] {
    ++shown;
    EXPECT_EQ(s.ScanQ.RecordCount(), 1);
    EXPECT_EQ(s.ScanQ.FieldByName("BH").AsInteger(), a);
  };
  // With no order ticked the message comes and the hook is not called.
  prompts.ExpectMessage("请选择需要发送短信的订单");
  s.MenuItem("N28").Click();
  EXPECT_EQ(shown, 0);

  s.FHMQ.SetRecNo(1);
  s.FHMQ.Edit();
  s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
  s.FHMQ.Post();
  // Standing on b while a is ticked shows that after the hook ScanQ is closed and the list comes
  // back to the row it was on.
  s.FHMQ.SetRecNo(2);
  s.MenuItem("N28").Click();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(s.ScanQ.Active());
  EXPECT_EQ(s.FHMQ.FieldByName("BH").AsInteger(), b);

  // Unset hooks open nothing; the list is reopened all the same.
  s.ShowBatchSMS = nullptr;
  s.MenuItem("N28").Click();
  s.Click("InDataBtn");
  s.Click("WebCJBtn");
  EXPECT_EQ(s.FHMQ.RecordCount(), 2);
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// FileRows reads a table from any .tdb file with the fixed password and returns its rows in stored
// order, fields joined with '|'.
class SearOrderFile : public datamtest::SearTest {
 protected:
  std::vector<std::string> FileRows(const std::string& file, const char* table, const std::vector<std::string>& fields) {
    TKelpTable t;
    t.SetDatabaseName(file);
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName(table);
    t.Open();
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      std::string row;
      for (const std::string& f : fields) row += (row.empty() ? "" : "|") + t.FieldByName(f).AsString();
      rows.push_back(row);
    }
    return rows;
  }
  ScriptedFileDialogs files;
  // Declared after files, so it is built from an already constructed object; while the fixture
  // lives, save dialogs are answered by files.
  ScopedPort<FileDialogPort> port{files};
};

TEST_F(SearOrderFile, HoldsExactlyTheTickedOrdersAndTheirLines) {
  const auto today = Variant::FromDateTime(Today());
  // 甲 carries a payment type, checked in the file to show fields beyond the name are copied.
  StoreOrder({{"SName", "甲"}, {"SJJDate", today}, {"SFKTYPE", "在线"}}, {"a1", "a2"});
  StoreOrder({{"SName", "乙"}, {"SJJDate", today}}, {"b1"});
  StoreOrder({{"SName", "丙"}, {"SJJDate", today}}, {"c1"});
  TSearFormState& s = OpenAndShow();
  // Nothing ticked: said at once, no file asked for.
  prompts.ExpectMessage("没有勾选的订单，没有数据可以导出：请先在列表中勾选要导出的订单。");
  s.MenuItem("DDOutTDBItem").Click();
  EXPECT_TRUE(files.History().empty());
  // Ticks 甲 and 丙, leaving 乙 out.
  for (int row : {1, 3}) {
    s.FHMQ.SetRecNo(row);
    s.FHMQ.Edit();
    s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
    s.FHMQ.Post();
  }
  const std::string file = Path("out.TDB");

  // Cancel at the question or at the file dialog: nothing written.
  prompts.ExpectMessage("是否将选中的订单数据导出？", IDCANCEL);
  s.MenuItem("DDOutTDBItem").Click();
  prompts.ExpectMessage("是否将选中的订单数据导出？");
  files.Expect(TFileDialogKind::Save, std::nullopt);
  s.MenuItem("DDOutTDBItem").Click();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Only the second attempt reached the file dialog.
  ASSERT_EQ(files.History().size(), 1u);
  EXPECT_TRUE(files.History()[0].dialog.inDocuments);  // never beside regulation.tdb

  prompts.ExpectMessage("是否将选中的订单数据导出？").ExpectMessage("数据导出成功");
  // The typed name has no extension, so .TDB is added and out.TDB is written.
  files.Expect(TFileDialogKind::Save, Path("out"));
  s.MenuItem("DDOutTDBItem").Click();
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::vector<std::string> orders = FileRows(file, "fhm", {"BH", "SName", "SFKTYPE"});
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_NE(orders[0].find("|甲|在线"), std::string::npos) << orders[0];
  EXPECT_NE(orders[1].find("|丙|"), std::string::npos) << orders[1];
  // The first field of each file row is its BH; the lines are matched through these rather than
  // through the list's BHs.
  const std::string first = orders[0].substr(0, orders[0].find('|'));
  const std::string second = orders[1].substr(0, orders[1].find('|'));
  // Lines keep their numbering per order: two for 甲, one for 丙, none for the unticked 乙.
  EXPECT_EQ(FileRows(file, "fhd", {"BH", "XH", "HWName"}),
            (std::vector<std::string>{first + "|1|a1", first + "|2|a2", second + "|1|c1"}));
  // No temporary file with the export prefix is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    EXPECT_EQ(entry.path().filename().string().find(".quillo-export-"), std::string::npos);

  // Sorted by name, the file holds the ticked orders in the list's order.
  s.DBGridEh1TitleClick("SName");
  // Collects the ticked names in the order the sorted list shows them.
  std::vector<std::string> listed;
  for (s.FHMQ.First(); !s.FHMQ.Eof(); s.FHMQ.Next())
    if (s.FHMQ.FieldByName("SEL").AsBoolean()) listed.push_back(s.FHMQ.FieldByName("SName").AsString());
  // Back on the first row, so the check below shows the export does not move the list.
  s.FHMQ.First();
  prompts.ExpectMessage("是否将选中的订单数据导出？").ExpectMessage("数据导出成功");
  files.Expect(TFileDialogKind::Save, Path("sorted"));
  s.MenuItem("DDOutTDBItem").Click();
  EXPECT_EQ(FileRows(Path("sorted.TDB"), "fhm", {"SName"}), listed);
  // Sorting by name puts 丙 ahead of 甲.
  EXPECT_EQ(listed, (std::vector<std::string>{"丙", "甲"}));
  EXPECT_EQ(s.FHMQ.RecNo(), 1);  // the list's row stays where it was
}

// Both the open order database and empty.tdb beside the program are refused with the same message,
// and the live database's size and content stay as they were.
TEST_F(SearOrderFile, RefusesTheProgramsOwnDatabases) {
  AddOrder({{"SName", "甲"}});
  TSearFormState& s = OpenAndShow();
  s.CkyBtnClick();  // ticks it
  const auto before = std::filesystem::file_size(dm->DatabasePath());
  for (const std::string& chosen : {dm->DatabasePath(), program.ExePath + "empty.tdb"}) {
    prompts.ExpectMessage("是否将选中的订单数据导出？").ExpectMessage("文件正在使用,不能导出");
    files.Expect(TFileDialogKind::Save, chosen);
    s.MenuItem("DDOutTDBItem").Click();
  }
  EXPECT_EQ(std::filesystem::file_size(dm->DatabasePath()), before);
  EXPECT_EQ(Rows("fhm", "", {"SName"}), std::vector<std::string>{"甲"});
}

// The .tdb ending is matched in any case; anything else, a .tdb.bak too, gets .TDB appended.
TEST(WithTdbExtension, KeptInAnyCaseElseAdded) {
  EXPECT_EQ(WithTdbExtension("a.tdb"), "a.tdb");
  EXPECT_EQ(WithTdbExtension("a.TdB"), "a.TdB");
  EXPECT_EQ(WithTdbExtension("a"), "a.TDB");
  EXPECT_EQ(WithTdbExtension("a.tdb.bak"), "a.tdb.bak.TDB");
}

}  // namespace
}  // namespace quillo
