// Tab 1: workbooks written by independent writers, imported by column rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataInFixture.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/data/GridExport.h"
#include "platform/data/GridLayout.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/ProgressPort.h"
#include "support/WorkbookWriter.h"

namespace quillo::dataintest {
namespace {

// The first row has an empty cell between two names; a row without name and
// address is a further line of the order above; 张三 comes twice.
const char* kOrderRows = R"([
  ["订单号", "收货人", null, "地址", "商品", "数量", "运费", "件数"],
  ["A1", "张三", "x", "杭州市, 西湖区", "帽子", 2, 5, 2],
  [null, null, null, null, "围巾", 1, null, null],
  ["A2", "张三", null, "杭州市, 西湖区", "手套", 1, 3, 1],
  ["K-1", "李四", null, "上海市", "鞋", 1, 0, 1]
])";

// The rule maps workbook captions on the left to target fields on the right. 件数 fills the order's
// total count and 运费 its total postage.
const std::vector<TImportRuleRow> kOrderRule = {
    {"订单号", "订单编号"}, {"收货人", "姓名"}, {"地址", "详细地址"}, {"商品", "商品名称"},
    {"数量", "数量"},       {"运费", "总运费"}, {"件数", "总件数"},
};

// Each Workbook call writes a new numbered file, so repeated choices within a test never reuse a
// name or a stale file.
class DataInWorkbookTest : public DataInTest {
 protected:
  std::string Workbook(const std::string& kind, const std::string& rows) {
    return testing::WriteWorkbook(folder_, "book" + std::to_string(++books_) + "." + kind,
                                  R"({"kind": ")" + kind + R"(", "sheets": [{"name": "订单", "rows": )" + rows +
                                      "}]}");
  }

  void Run(const std::string& message = "导入成功") {
    form->PageControl1.SetPageIndex(1);
    prompts.ExpectMessage(message);
    form->StartBtnClick();
  }

  int books_ = 0;
};

TEST_F(DataInWorkbookTest, OrdersLinesAndMergesFromEitherWriter) {
  // Both file formats are run with merging on and off. Each pass clears the tables, deletes the
  // rule file and builds a new form, so the rule is made afresh.
  for (const char* kind : {"xlsx", "xls"}) {
    for (bool merge : {true, false}) {
      SCOPED_TRACE(std::string(kind) + (merge ? " merged" : " apart"));
      Table("fhm")->EmptyTable();
      Table("fhd")->EmptyTable();
      Add("fhm", {{"SName", "老客户"}, {"SOrderID", "K-1"}});
      std::filesystem::remove(Path(kImportRuleFile));
      form = std::make_unique<TDataInFormState>(*dm, main);
      form->FormShow();
      ChooseWorkbook(Workbook(kind, kOrderRows));
      EXPECT_EQ(form->ETableBox.Items(), std::vector<std::string>{"订单"});
      // Eight header cells with one empty cell give seven columns.
      ASSERT_EQ(form->XLSFieldBox.Count(), 7);  // the empty title cell is no column
      MakeRule("订单规则", kOrderRule);
      form->HBChkBox.SetChecked(merge);
      Run();
      const std::vector<std::string> orders = Rows("fhm", "SName<>'老客户'",
                                                   {"SName", "SOrderID", "SAddress", "SYF", "SJS", "DASOURCE"}, "BH");
      if (merge) {
        // Merged, A1 and A2 share receiver and address, giving id "A1;A2", postage 5+3=8 and count
        // 2+1=3. K-1 is refused because 老客户 holds it. The address's comma becomes a blank beside
        // the existing one.
        EXPECT_EQ(orders, std::vector<std::string>{"张三|A1;A2|杭州市  西湖区|8|3|XLS导入"});
      } else {
        EXPECT_EQ(orders, (std::vector<std::string>{"张三|A1|杭州市  西湖区|5|2|XLS导入",
                                                    "张三|A2|杭州市  西湖区|3|1|XLS导入"}));
      }
      // No rule fills the order date: it is today.
      EXPECT_EQ(Table("fhm", "SName='张三'")->FieldByName("SOrderDate").AsDateTime(), EncodeDate(2026, 12, 13));
      // The row without name and address joins A1 as its second line. Merged, A2's glove continues
      // as XH 3; apart, it starts its own order at XH 1.
      EXPECT_EQ(Rows("fhd", "", {"XH", "HWName", "SL"}),
                merge ? (std::vector<std::string>{"1|帽子|2", "2|围巾|1", "3|手套|1"})
                      : (std::vector<std::string>{"1|帽子|2", "2|围巾|1", "1|手套|1"}));
      EXPECT_EQ(Log(form->Memo2),
                (std::vector<std::string>{"姓名为:张三的订单成功导入", "姓名为:张三的订单合并订单明细",
                                          merge ? "姓名为:张三的订单合并订单明细" : "姓名为:张三的订单成功导入",
                                          "订单号为:K-1已经存在,导入取消", "=====================",
                                          "共导入数据:3条;未导入数据:1条"}));
    }
  }
}

// The XQ setting in the settings file decides whether "帽子[2]" becomes a line 帽子 with SL 2. With XQ
// off no line is stored at all, and 围巾 without a count gives none in either case.
TEST_F(DataInWorkbookTest, ContentsLinesWithACountBecomeLinesWhenAsked) {
  for (bool xq : {true, false}) {
    Table("fhd")->EmptyTable();
    TIniFile(Path(kSettingsFile)).WriteBool("DATAIN", "XQ", xq);
    ChooseWorkbook(Workbook("xlsx", R"([["姓名", "地址", "内件"], ["王五", "北京", "帽子[2]"], ["赵六", "天津", "围巾"]])"));
    MakeRule(xq ? "计数" : "不计数", {{"姓名", "姓名"}, {"地址", "详细地址"}, {"内件", "内件详情"}});
    Run();
    EXPECT_EQ(Rows("fhd", "", {"XH", "HWName", "SL"}),
              xq ? std::vector<std::string>{"1|帽子|2"} : std::vector<std::string>{});
  }
}

// An engine over the same data module, with substitute clipboard and progress ports, is in place
// during the run.
TEST_F(DataInWorkbookTest, AReceiverTextCellGoesThroughTheReceiverRules) {
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  TCollectionEngine engine(*dm);
  // A receiver block as the marketplace's page gives it, quoted for JSON.
  std::ifstream in(std::filesystem::path(QUILLO_FIXTURES) / "receiver" / "half-width-commas.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string quoted;
  // The fixture text is escaped for a JSON string: quotes and backslashes get a backslash, LF
  // becomes \n and CR is dropped.
  for (char c : text.str()) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') quoted += "\\n";
    else if (c != '\r') quoted += c;
  }
  ChooseWorkbook(Workbook("xlsx", R"([["收货信息", "单号"], [")" + quoted + R"(", "T-9"]])"));
  // 网店格式收货信息 takes the whole cell as one receiver block. Only the presence of a name and an
  // address is checked, since their values depend on the fixture.
  MakeRule("整段", {{"收货信息", "网店格式收货信息"}, {"单号", "订单编号"}});
  Run();
  const auto order = Table("fhm");
  EXPECT_FALSE(order->FieldByName("SName").AsString().empty());
  EXPECT_FALSE(order->FieldByName("SAddress").AsString().empty());
  EXPECT_EQ(order->FieldByName("SOrderID").AsString(), "T-9");
  EXPECT_EQ(order->FieldByName("DASOURCE").AsString(), "XLS导入");
}

TEST_F(DataInWorkbookTest, EachRuleMessageSelectsItsRow) {
  ChooseWorkbook(Workbook("xlsx", R"([["姓名", "地址", "商品", "数量"], ["王五", "北京", "帽子", 1]])"));
  struct Case {
    std::vector<TImportRuleRow> rows;
    std::string message;
    int selected;
  };
  // After each refused rule the list selects the offending row: the missing column 电话 is row 1 and
  // the unknown target 品名 is row 2. A missing required target selects no row (-1).
  const Case cases[] = {
      {{{"姓名", "姓名"}, {"电话", "手机"}}, "XLS文档中不存在电话列名,请重新设置规则", 1},
      {{{"姓名", "姓名"}, {"地址", "详细地址"}, {"商品", "品名"}}, "软件目标字段中不存在品名,请重新设置规则", 2},
      {{{"姓名", "姓名"}}, "匹配规则中必需导入姓名及详细地址,请重新设置规则", -1},
      {{{"姓名", "姓名"}, {"地址", "详细地址"}, {"数量", "数量"}}, "匹配规则中必需导入商品名称,请重新设置规则", -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Rules are written to the file as a seller might edit it by hand.
    const std::string name = "规则" + std::to_string(++n);
    TIniFile(Path(kImportRuleFile)).WriteString(kImportRuleSection, name, EncodeRuleRows(c.rows));
    form->FormShow();
    // Selecting by name and then calling GZNameBoxSelect loads the rule. Clearing the selection
    // afterwards means the index checked below comes from the run.
    form->GZNameBox.SetItemIndex(form->GZNameBox.IndexOf(name));
    form->GZNameBoxSelect();
    form->GZList.SetItemIndex(-1);
    Run(c.message);
    EXPECT_EQ(form->GZList.ItemIndex(), c.selected) << c.message;
  }
  EXPECT_TRUE(Rows("fhm", "", {"SName"}).empty());
}

// The checks come in this order: no file, no sheet, no rule, and a rule without rows.
TEST_F(DataInWorkbookTest, ChecksBeforeTheRunInOrder) {
  form->FormShow();
  Run("请选择需要导入的XLS文件");
  ChooseWorkbook(Workbook("xls", R"([["姓名", "地址"]])"));
  form->ETableBox.SetItemIndex(-1);
  Run("请选择XLS文件的工作表");
  form->ETableBox.SetItemIndex(0);
  Run("请选择匹配规则或新建一个导入规则");
  prompts.ExpectInput("空规则");
  form->GZAddBtnClick();
  Run("请先设置好导入规则");
}

TEST_F(DataInWorkbookTest, ANonNumberStopsTheRunAndKeepsEarlierRows) {
  ChooseWorkbook(Workbook("xlsx", R"([["姓名", "地址", "件数"], ["王五", "北京", 2], ["赵六", "天津", "两件"], ["钱七", "上海", 1]])"));
  MakeRule("件数", {{"姓名", "姓名"}, {"地址", "详细地址"}, {"件数", "总件数"}});
  // "两件" in the third workbook row is no number, so the run stops there. 王五 before it is kept, and
  // the last log entry begins with "第3行" (rfind at 0 tests the prefix).
  Run("导入XLS文档出错,请查看导入日志!");
  EXPECT_EQ(Rows("fhm", "", {"SName", "SJS"}), std::vector<std::string>{"王五|2"});
  const std::vector<std::string> log = Log(form->Memo2);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "导入失败...");
  EXPECT_EQ(log.back().rfind("第3行", 0), 0u) << log.back();
}

TEST_F(DataInWorkbookTest, AnUnreadableWorkbookIsSaidSoAndForgotten) {
  const std::string file = Path("not-a-book.xls");
  // Comma-separated text under an .xls name cannot be read as a workbook, so both the file name
  // and the sheet list are cleared.
  testing::WriteFile(file, "姓名,地址\r\n");
  prompts.ExpectMessage("无法打开该Excel文档,可能excel中有未知的格式");
  ChooseWorkbook(file);
  EXPECT_EQ(form->BFileEdit.Text(), "");
  EXPECT_TRUE(form->ETableBox.Items().empty());
}

TEST_F(DataInWorkbookTest, TheOrderListsExportReadsBackIntoTheSameOrders) {
  Add("fhm", {{"SName", "周一"}, {"SAddress", "杭州 西湖"}, {"SJE", 12.5}, {"SOrderID", "E-1"},
              {"SOrderDate", EncodeDate(2026, 11, 30) + EncodeTime(9, 15, 0, 0)}});
  Add("fhm", {{"SName", "吴二"}, {"SAddress", "上海 浦东"}, {"SJE", 3}, {"SOrderID", "E-2"},
              {"SOrderDate", EncodeDate(2026, 12, 1)}});
  // The captions are the target field names, so the import rule pairs each caption with itself.
  TGridLayout layout;
  layout.AddColumn("SName", "姓名");
  layout.AddColumn("SAddress", "详细地址");
  layout.AddColumn("SJE", "销售金额");
  layout.AddColumn("SOrderID", "订单编号");
  layout.AddColumn("SOrderDate", "订单时间");
  const std::string file = Path("订单导出.xlsx");
  {
    // The table is closed at the end of the block, before the workbook is read back.
    auto orders = Table("fhm", "", "BH");
    ExportGridToXlsx(*orders, layout, file);
  }
  const std::vector<std::string> fields = {"SName", "SAddress", "SJE", "SOrderID", "SOrderDate"};
  const std::vector<std::string> exported = Rows("fhm", "", fields, "BH");
  Table("fhm")->EmptyTable();
  ChooseWorkbook(file);
  MakeRule("导出", {{"姓名", "姓名"}, {"详细地址", "详细地址"}, {"销售金额", "销售金额"}, {"订单编号", "订单编号"},
                  {"订单时间", "订单时间"}});
  Run();
  // The re-imported rows match the exported ones, including 12.5, the 9:15 time and the date-only
  // 2026-12-01.
  EXPECT_EQ(Rows("fhm", "", fields, "BH"), exported);
}

}  // namespace
}  // namespace quillo::dataintest
