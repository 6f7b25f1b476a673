/*
 * Tests for TCsvTable, which loads bytes or a file into one header row plus data rows and hands
 * cells back as UTF-8 text. Input may be GBK or UTF-8 after a byte order mark. Quoted cells and
 * ="..." cells are unwrapped. Input it cannot read raises ECsvError or EInOutError.
 */
#include "platform/files/CsvTable.h"

#include <gtest/gtest.h>

#include "platform/files/InOutError.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

TEST(CsvTable, ReadsQuotedFieldsLineEndsAndCellMarks) {
  TCsvTable t;
  // The text goes through Utf8ToGbk first, so getting the UTF-8 forms back from Header and Cell
  // shows that GBK input is decoded. The quoted third cell holds doubled quotes and a CRLF, and
  // both stay inside that one cell.
  t.LoadFromBytes(Utf8ToGbk("订单编号,收货地址 ,买家留言\r\n"
                            "=\"0012\",\"杭州, 西湖\",\"说\"\"好\"\"的\r\n第二行\"\r\n"
                            "\n"  // a blank line is no row
                            "13,短行\n"
                            "=\"14\",,"));
  EXPECT_EQ(t.Header(), (std::vector<std::string>{"订单编号", "收货地址 ", "买家留言"}));
  EXPECT_EQ(t.ColumnIndex("收货地址 "), 1);
  EXPECT_EQ(t.ColumnIndex("收货地址"), -1);  // the trailing blank belongs to the name
  ASSERT_EQ(t.RowCount(), 3);
  // The ="0012" mark is stripped and the leading zeros are kept, so the cell reads as text rather
  // than a number.
  EXPECT_EQ(t.Cell(0, 0), "0012");
  EXPECT_EQ(t.Cell(0, 1), "杭州, 西湖");
  EXPECT_EQ(t.Cell(0, 2), "说\"好\"的\r\n第二行");
  EXPECT_EQ(t.Cell(1, 1), "短行");
  EXPECT_EQ(t.Cell(1, 2), "");  // past the end of a short row
  EXPECT_EQ(t.Cell(2, 0), "14");
  EXPECT_EQ(t.Cell(9, 0), "");
}

TEST(CsvTable, Utf8AfterAByteOrderMark) {
  TCsvTable t;
  t.LoadFromBytes("\xEF\xBB\xBF标题,价格\n帽子,1.5\n");
  EXPECT_EQ(t.Header()[0], "标题");
  EXPECT_EQ(t.Cell(0, 0), "帽子");
}

TEST(CsvTable, RefusesWhatItCannotRead) {
  TCsvTable t;
  EXPECT_THROW(t.LoadFromBytes(""), ECsvError);
  EXPECT_THROW(t.LoadFromBytes("a,b\n\"open,1\n"), ECsvError);
  std::string wide = "a";
  // The commas after "a" make kMaxColumns + 1 fields, one more than the limit.
  for (size_t i = 0; i < TCsvTable::kMaxColumns; ++i) wide += ",";
  EXPECT_THROW(t.LoadFromBytes(wide), ECsvError);
  t.LoadFromBytes("a,b\n1,2\n");
  EXPECT_THROW(t.RequireColumn("c"), ECsvError);
  EXPECT_THROW(t.LoadFromFile("/nonexistent/report.csv"), EInOutError);
}

TEST(CsvTable, TheFileIsLeftAsItWas) {
  testing::TempFolder folder;
  const std::string file = folder / "orders.csv";
  const std::string bytes = Utf8ToGbk("订单编号\r\n=\"001\"\r\n");
  testing::WriteFile(file, bytes);
  TCsvTable t;
  t.LoadFromFile(file);
  EXPECT_EQ(t.Cell(0, 0), "001");
  // Loading only reads the file: its bytes match what was written, down to the GBK encoding and
  // CRLF endings.
  EXPECT_EQ(testing::ReadFile(file), bytes);
}

}  // namespace
}  // namespace quillo
