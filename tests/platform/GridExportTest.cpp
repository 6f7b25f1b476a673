// The spreadsheet export of a grid, read back by an independent reader (the
// sheet's XML through libzip and pugixml): titles of the visible columns,
// values by type, the footer row; and a failed write that keeps the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/DateTime.h"
#include "platform/data/GridExport.h"
#include "platform/data/GridLayout.h"
#include "platform/files/InOutError.h"
#include "platform/ArrayDataSet.h"
#include "support/TempFolder.h"
#include "support/XlsxSheet.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

class GridExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds_.Open();
    Add("张三", 12.5, EncodeDate(2024, 3, 9), EncodeDate(2024, 3, 8) + EncodeTime(21, 5, 30, 0), true,
        "红色 XL\r\n蓝色 L", 1);
    Add("李四", -3, EncodeDate(2024, 2, 29), EncodeDate(2024, 1, 1), false, "", 2);
    ds_.First();
    ds_.Next();

    layout_.AddColumn("SEL", "选择", 44);
    layout_.AddColumn("SName", "姓名", 57).Footer = {TFooterValueType::Count, "", "合计:0 条"};
    layout_.AddColumn("SJE", "销售金额", 60).DisplayFormat = "0.00";
    layout_.Columns.back().Footer.ValueType = TFooterValueType::Sum;
    layout_.AddColumn("BH", "编号", 36).Visible = false;
    layout_.AddColumn("SJJDate", "寄件日期", 60);
    layout_.AddColumn("SOrderDate", "订单时间", 90);
    layout_.AddColumn("SSPName", "内件详情", 127).Footer = {TFooterValueType::StaticText, "备注", ""};
    layout_.FooterRowCount = 1;
  }
  void Add(const char* name, double je, TDateTime day, TDateTime moment, bool sel, const char* memo, int bh) {
    ds_.Append();
    ds_.FieldByName("SName").SetAsString(name);
    ds_.FieldByName("SJE").SetAsFloat(je);
    ds_.FieldByName("SJJDate").SetAsDateTime(day);
    ds_.FieldByName("SOrderDate").SetAsDateTime(moment);
    ds_.FieldByName("SEL").SetAsBoolean(sel);
    ds_.FieldByName("SSPName").SetAsString(memo);
    ds_.FieldByName("BH").SetAsInteger(bh);
    ds_.Post();
  }
  std::string File(const char* name) const { return folder_ / name; }

  TempFolder folder_;
  TArrayDataSet ds_{{{"SEL", ftBoolean},
                     {"SName", ftString, 40},
                     {"SJE", ftFloat},
                     {"BH", ftInteger},
                     {"SJJDate", ftDate},
                     {"SOrderDate", ftDateTime},
                     {"SSPName", ftMemo}}};
  TGridLayout layout_;
};

TEST_F(GridExportTest, VisibleColumnsEveryRowByTypeThenTheFooterRow) {
  const std::string file = File("订单.xlsx");
  ExportGridToXlsx(ds_, layout_, file);
  XlsxSheet sheet(file);
  EXPECT_EQ(ds_.FieldByName("BH").AsInteger(), 2);  // the cursor stayed

  struct Case {
    const char* ref;
    const char* type;
    const char* value;
    const char* format;
  };
  const Case cases[] = {
      // Titles of the visible columns only: the hidden 编号 is absent.
      {"A1", "inlineStr", "选择", "General"}, {"B1", "inlineStr", "姓名", "General"},
      {"C1", "inlineStr", "销售金额", "General"}, {"D1", "inlineStr", "寄件日期", "General"},
      {"E1", "inlineStr", "订单时间", "General"}, {"F1", "inlineStr", "内件详情", "General"},
      {"A2", "b", "1", "General"}, {"B2", "inlineStr", "张三", "General"}, {"C2", "n", "12.5", "0.00"},
      {"D2", "n", "45360", "yyyy-mm-dd"},
      // A memo keeps its line breaks, as the sheet writes them (line feeds).
      {"F2", "inlineStr", "红色 XL\n蓝色 L", "General"},
      {"A3", "b", "0", "General"}, {"C3", "n", "-3", "0.00"}, {"D3", "n", "45351", "yyyy-mm-dd"},
      {"E3", "n", "45292", "yyyy-mm-dd hh:mm:ss"},
      // The footer row: the count in its text, the sum as a number, the static text.
      {"B4", "inlineStr", "合计:2 条", "General"}, {"C4", "n", "9.5", "0.00"}, {"F4", "inlineStr", "备注", "General"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    const XlsxCell cell = sheet.At(c.ref);
    EXPECT_EQ(cell.type, c.type);
    EXPECT_EQ(cell.value, c.value);
    EXPECT_EQ(cell.format, c.format);
  }
  // 2024-03-08 21:05:30 as a day number with its time.
  EXPECT_NEAR(std::stod(sheet.At("E2").value), 45359 + (21 * 3600 + 5 * 60 + 30) / 86400.0, 1e-9);
  // An empty memo writes no cell; nothing is written past column F.
  for (const char* empty : {"F3", "G1", "G2", "A4", "D4", "E4"}) EXPECT_FALSE(sheet.Has(empty)) << empty;
  EXPECT_EQ(sheet.Rows(), 4);
}

TEST_F(GridExportTest, AFailedWriteRaisesAndLeavesTheOldFile) {
  const std::string file = File("订单.xlsx");
  std::ofstream(file) << "old";
  // A read-only folder; as root the export runs as another user.
  ::chmod(folder_.str().c_str(), 0555);
  if (::geteuid() == 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      int code = 3;
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
        try {
          ExportGridToXlsx(ds_, layout_, file);
          code = 1;
        } catch (const EInOutError& e) {
          code = std::string(e.what()).find(file) != std::string::npos ? 0 : 2;
        }
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    EXPECT_THROW(ExportGridToXlsx(ds_, layout_, file), EInOutError);
  }
  EXPECT_EQ(ReadFile(file), "old");

  // Failing at the last step (the target is a folder) leaves no temporary file behind.
  ::chmod(folder_.str().c_str(), 0755);
  const std::string folder = File("目录.xlsx");
  fs::create_directory(folder);
  EXPECT_THROW(ExportGridToXlsx(ds_, layout_, folder), EInOutError);
  EXPECT_TRUE(fs::is_directory(folder));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_.str())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(GridExportName, TheChosenNameGetsTheWorkbookExtension) {
  struct Case {
    const char* chosen;
    const char* used;
  };
  const Case cases[] = {{"订单", "订单.xlsx"},           {"/d/a.XLSX", "/d/a.XLSX"}, {"a.Xls", "a.Xlsx"},
                        {"a.xls.txt", "a.xls.txt.xlsx"}, {"", ".xlsx"},           {"x.lsx", "x.lsx.xlsx"}};
  for (const Case& c : cases) EXPECT_EQ(WithXlsxExtension(c.chosen), c.used) << c.chosen;
}

}  // namespace
}  // namespace quillo::testing
