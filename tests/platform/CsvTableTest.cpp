#include "platform/files/CsvTable.h"

#include <gtest/gtest.h>

#include "platform/files/InOutError.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

TEST(CsvTable, ReadsQuotedFieldsLineEndsAndCellMarks) {
  TCsvTable t;
  t.LoadFromBytes(Utf8ToGbk("订单编号,收货地址 ,买家留言\r\n"
                            "=\"0012\",\"杭州, 西湖\",\"说\"\"好\"\"的\r\n第二行\"\r\n"
                            "\n"  // a blank line is no row
                            "13,短行\n"
                            "=\"14\",,"));
  EXPECT_EQ(t.Header(), (std::vector<std::string>{"订单编号", "收货地址 ", "买家留言"}));
  EXPECT_EQ(t.ColumnIndex("收货地址 "), 1);
  EXPECT_EQ(t.ColumnIndex("收货地址"), -1);  // the trailing blank belongs to the name
  ASSERT_EQ(t.RowCount(), 3);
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
  for (size_t i = 0; i < TCsvTable::kMaxColumns; ++i) wide += ",";
  EXPECT_THROW(t.LoadFromBytes(wide), ECsvError);
  t.LoadFromBytes("a,b\n1,2\n");
  EXPECT_THROW(t.RequireColumn("c"), ECsvError);
  EXPECT_THROW(t.LoadFromFile("/nonexistent/report.csv"), EInOutError);
}

TEST(CsvTable, TellsCellsThatAreNoText) {
  // Bytes that are no GBK character, GBK's user-defined area, broken UTF-8
  // after a byte-order mark: each cell is told, its neighbours are not.
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"no GBK character", Utf8ToGbk("姓名,地址\n") + "\xFF\xFE\x80" + Utf8ToGbk(",杭州\n")},
      {"a lead byte before a comma", Utf8ToGbk("姓名,地址\n") + "\x81" + Utf8ToGbk(",杭州\n")},
      {"user-defined area", Utf8ToGbk("姓名,地址\n") + "\xAA\xA1" + Utf8ToGbk(",杭州\n")},
      {"broken UTF-8", "\xEF\xBB\xBF姓名,地址\n\xE6\x9D,杭州\n"},
  };
  for (const Case& c : cases) {
    TCsvTable t;
    t.LoadFromBytes(c.file);
    EXPECT_FALSE(t.CellReadable(0, 0)) << c.what;
    EXPECT_TRUE(t.CellReadable(0, 1)) << c.what;
    EXPECT_EQ(t.Cell(0, 1), "杭州") << c.what;
  }
  TCsvTable good;
  good.LoadFromBytes(Utf8ToGbk("姓名\n张三€\n"));
  EXPECT_TRUE(good.CellReadable(0, 0));
}

TEST(CsvTable, TheFileIsLeftAsItWas) {
  testing::TempFolder folder;
  const std::string file = folder / "orders.csv";
  const std::string bytes = Utf8ToGbk("订单编号\r\n=\"001\"\r\n");
  testing::WriteFile(file, bytes);
  TCsvTable t;
  t.LoadFromFile(file);
  EXPECT_EQ(t.Cell(0, 0), "001");
  EXPECT_EQ(testing::ReadFile(file), bytes);
}

}  // namespace
}  // namespace quillo
