// Stored grid layouts: two grids under one section round trip with Chinese
// titles (GBK on disk), and a damaged file changes only what is valid.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/data/DBGridState.h"
#include "platform/data/GridLayoutStorage.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

class GridLayoutStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = folder_ / "QUILLO_SEAR.ini";
    Define(orders_);
    lines_.AddColumn("XH", "序号", 44);
    lines_.AddColumn("HWName", "商品名称", 322);
  }

  static void Define(TDBGridState& grid) {
    grid.AddColumn("SEL", "选择", 44);
    grid.AddColumn("SName", "姓名", 57);
    grid.AddColumn("SAddress", "详细地址", 250);
    grid.AddColumn("SJS", "总件数", 48);
    grid.EditLayout([](TGridLayout& l) {
      l.Columns[3].Visible = false;
      l.RowHeight = 28;
      l.TitleHeight = 14;
    });
  }
  // Fields in order, with width, visibility and title.
  static std::string Describe(const TDBGridState& grid) {
    std::string text = std::to_string(grid.Layout().RowHeight) + "/" + std::to_string(grid.Layout().TitleHeight);
    for (const TGridColumn& c : grid.Layout().Columns)
      text += " " + c.FieldName + ":" + std::to_string(c.Width) + (c.Visible ? "+" : "-") + c.Title;
    return text;
  }
  // The text in GBK, then raw bytes that are no text at all.
  void Write(const std::string& utf8, const std::string& raw) {
    std::ofstream(file_, std::ios::binary) << Utf8ToGbk(utf8) << raw;
  }

  testing::TempFolder folder_;
  std::string file_;
  TDBGridState orders_{nullptr, "DBGridEh1"};
  TDBGridState lines_{nullptr, "DBGridEh2"};
};

TEST_F(GridLayoutStorageTest, TwoGridsRoundTripUnderOneSectionWithChineseTitlesInGbk) {
  TGridLayoutStorage storage(file_, "SEARYFFORM");
  storage.AddGrid(orders_);
  storage.AddGrid(lines_);
  orders_.EditLayout([](TGridLayout& l) {
    std::swap(l.Columns[0], l.Columns[2]);  // moved
    l.Columns[1].Title = "收件人, 姓名 ";      // comma inside, blank at the end
    l.Columns[1].Width = 80;
    l.Columns[3].Visible = true;
    l.RowHeight = 0;
  });
  lines_.EditLayout([](TGridLayout& l) { l.Columns[1].Title = "商品\n名称"; });
  const std::string savedOrders = Describe(orders_);
  storage.Save();

  const std::string bytes = testing::ReadFile(file_);
  EXPECT_NE(bytes.find(Utf8ToGbk("详细地址")), std::string::npos);
  EXPECT_EQ(bytes.find("详细地址"), std::string::npos);  // not UTF-8 on disk

  TDBGridState orders{nullptr, "DBGridEh1"}, lines{nullptr, "DBGridEh2"};
  Define(orders);
  lines.AddColumn("XH", "序号", 44);
  lines.AddColumn("HWName", "商品名称", 322);
  TGridLayoutStorage reader(file_, "SEARYFFORM");
  reader.AddGrid(orders);
  reader.AddGrid(lines);
  reader.Restore();
  EXPECT_EQ(Describe(orders), savedOrders);
  EXPECT_EQ(Describe(lines), "0/0 XH:44+序号 HWName:322+商品 名称");  // one line on disk
}

TEST_F(GridLayoutStorageTest, ADamagedFileChangesOnlyWhatIsValid) {
  Write(
      "[SEARYFFORM]\n"
      "DBGridEh1.RowHeight=abc\n"
      "DBGridEh1.TitleHeight=20\n"
      "dbgrideh1.columns=SAddress,Nothing,,SAddress,SName\n"
      "DBGridEh1.Column.SEL=wide,0,勾选\n"
      "DBGridEh1.Column.SName=-5,yes\n"
      "DBGridEh1.Column.SAddress=99999,1\n"
      "DBGridEh1.Column.Nothing=10,1,无\n"
      "DBGridEh1.Column.SJS=30\n"
      "garbage line without equals\n",
      "\xff\xfe\x01=\x80\n"
      "[OTHER]\n"
      "DBGridEh1.RowHeight=99\n");
  TGridLayoutStorage storage(file_, "SEARYFFORM");
  storage.AddGrid(orders_);
  storage.AddGrid(lines_);
  storage.Restore();
  // Order: the named known columns once each, then the rest in their order.
  EXPECT_EQ(Describe(orders_), "28/20 SAddress:250+详细地址 SName:57+姓名 SEL:44-勾选 SJS:30-总件数");
  EXPECT_EQ(Describe(lines_), "0/0 XH:44+序号 HWName:322+商品名称");  // nothing stored for it

  const std::string before = Describe(orders_);
  TGridLayoutStorage missing(folder_ / "none.ini", "SEARYFFORM");
  missing.AddGrid(orders_);
  missing.Restore();
  EXPECT_EQ(Describe(orders_), before);
}

}  // namespace
}  // namespace quillo
