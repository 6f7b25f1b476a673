/*
 * Checks how a banded report is laid out over pages, using the dispatch note below with a memory
 * dataset behind the RMFHDataSet link. The Layout fixture sets the template and hides the title.
 * Tests fill rows, prepare the report, then read pages through Items, which collects one page's
 * items of a given object name in order, and TextOf, which gives the single match's first line.
 * Cases cover page breaks, page and report sums, a shown title with stretching rows, restoring the
 * dataset position, and a waybill that places objects straight on the page.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ReportTestSupport.h"
#include "platform/text/NumberText.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"

namespace quillo {
namespace {

using namespace reporttest;

// A dispatch note on a 100 x 130 mm page with 10 mm margins: page header
// 10 mm, a title shown on demand, column header 5 mm, rows 5 mm, a footer
// with the total, and a 10 mm page footer with page numbers and page sums.
// Rows run from y = 25 to the page footer at 110: 17 rows a page.
TReportTemplate DispatchNote() {
  TReportTemplate t;
  t.page.width = 100;
  t.page.height = 130;
  t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 10;
  t.bands.push_back(Band(btPageHeader, "Header", 10, {Text("Heading", 0, 0, 80, 8, "发货单")}));
  TReportBand title = Band(btReportTitle, "Title", 8, {Text("TitleText", 0, 0, 80, 8, "[收件人姓名]")});
  // The title shows only when this holds. The fixture sets 显示标题 to N, so most cases lay out
  // without it.
  title.visible = "[显示标题]='Y'";
  t.bands.push_back(title);
  t.bands.push_back(Band(btColumnHeader, "Columns", 5, {Text("ColName", 0, 0, 40, 5, "品名"), Text("ColQty", 40, 0, 20, 5, "数量")}));
  TReportBand rows = Band(btMasterData, "Rows", 5,
                          {Text("Name", 0, 0, 40, 5, "[RMFHDataSet.HWName]"), Text("Qty", 40, 0, 20, 5, "[RMFHDataSet.SL]"),
                           Text("No", 60, 0, 10, 5, "[LINE#]")});
  rows.dataSet = "RMFHDataSet";
  rows.stretch = true;
  rows.objects[0].stretch = true;
  t.bands.push_back(rows);
  // SUM and COUNT in the master footer cover all rows, while the same SUM in the page footer
  // covers only that page's rows.
  t.bands.push_back(Band(btMasterFooter, "Footer", 5, {Text("Total", 0, 0, 80, 5, "合计 [SUM([RMFHDataSet.SL])] 共[COUNT()]行")}));
  t.bands.push_back(Band(btPageFooter, "PageFooter", 10,
                         {Text("PageNo", 0, 0, 60, 5, "第[PAGE#]页 共[TOTALPAGES]页"),
                          Text("PageSum", 0, 5, 60, 5, "本页 [SUM([RMFHDataSet.SL])]")}));
  return t;
}

class Layout : public ::testing::Test {
 protected:
  Layout() : link_("RMFHDataSet", &lines_) {
    report_.SetTemplate(DispatchNote());
    report_.Dictionary().SetVariable("显示标题", Variant("N"));
    report_.Dictionary().SetVariable("收件人姓名", Variant("张三"));
  }

  std::vector<const TPreparedItem*> Items(size_t page, const std::string& name) const {
    std::vector<const TPreparedItem*> found;
    for (const auto& item : report_.PreparedPages().Pages().at(page).items)
      if (item.name == name) found.push_back(&item);
    return found;
  }
  std::string TextOf(size_t page, const std::string& name) const {
    auto items = Items(page, name);
    // Any count other than one, or an item without lines, yields a marker such as <0> or <2>, so a
    // mismatch shows how many items were found.
    return items.size() == 1 && !items[0]->lines.empty() ? items[0]->lines[0] : "<" + std::to_string(items.size()) + ">";
  }
  // The quantities of rows first..last (from 1), added up in order as the report does.
  static std::string Sum(int first, int last) {
    double sum = 0;
    // Row i carries the quantity i % 7 + 0.5, so rows 1 to 3 sum to 1.5 + 2.5 + 3.5 = 7.5.
    for (int i = first; i <= last; ++i) sum += i % 7 + 0.5;
    return FloatToStr(sum);
  }

  TMemoryDataSet lines_;
  TReportDataSet link_;
  TReport report_;
};

TEST_F(Layout, DispatchNoteOverZeroOneAndFortyFiveLines) {
  struct Case {
    int lines;
    std::vector<int> rowsPerPage;
  };
  // Zero lines still give one page with headers, no rows and a total of 0. Forty-five lines split
  // 17, 17 and 11, and LINE# keeps counting across pages.
  for (const Case& c : {Case{0, {0}}, Case{1, {1}}, Case{45, {17, 17, 11}}}) {
    FillLines(lines_, c.lines);
    ASSERT_TRUE(report_.PrepareReport());
    const size_t pages = c.rowsPerPage.size();
    ASSERT_EQ(report_.PreparedPages().Pages().size(), pages) << c.lines;
    int first = 1;
    for (size_t p = 0; p < pages; ++p) {
      SCOPED_TRACE(std::to_string(c.lines) + " lines, page " + std::to_string(p + 1));
      const int rows = c.rowsPerPage[p];
      EXPECT_EQ(Items(p, "Name").size(), size_t(rows));
      EXPECT_EQ(Items(p, "ColName").size(), 1u);  // the column header repeats on every page
      EXPECT_EQ(Items(p, "Heading").at(0)->y, 10);
      EXPECT_EQ(Items(p, "ColName").at(0)->y, 20);
      EXPECT_EQ(TextOf(p, "PageNo"), "第" + std::to_string(p + 1) + "页 共" + std::to_string(pages) + "页");
      EXPECT_EQ(Items(p, "PageNo").at(0)->y, 110);
      EXPECT_EQ(TextOf(p, "PageSum"), "本页 " + Sum(first, first + rows - 1));
      for (int r = 0; r < rows; ++r) {
        EXPECT_DOUBLE_EQ(Items(p, "Name")[size_t(r)]->y, 25 + 5 * r);
        EXPECT_EQ(Items(p, "No")[size_t(r)]->lines[0], std::to_string(first + r));  // LINE#
      }
      first += rows;
    }
    EXPECT_EQ(TextOf(pages - 1, "Total"), "合计 " + Sum(1, c.lines) + " 共" + std::to_string(c.lines) + "行");
    EXPECT_EQ(Items(pages - 1, "TitleText").size(), 0u);  // hidden by its condition, taking no room
  }
  EXPECT_EQ(TextOf(0, "PageNo"), "第1页 共3页");
}

TEST_F(Layout, AShownTitleTakesItsRoomAndStretchedRowsPushTheNextDown) {
  FillLines(lines_, 3, [](int i) { return i == 1 ? "很长的商品名称很长的商品名称很长的" : "袜子"; });
  report_.Dictionary().SetVariable("显示标题", Variant("Y"));
  report_.PrepareReport();
  EXPECT_EQ(TextOf(0, "TitleText"), "张三");
  // With the title shown it takes y 20 to 28, the column header follows at 28, and rows begin at
  // 33 rather than 25.
  EXPECT_EQ(Items(0, "TitleText").at(0)->y, 20);
  const auto names = Items(0, "Name");
  ASSERT_EQ(names.size(), 3u);
  // 17 characters of 10 pt (3.53 mm each) in 40 mm: 11 on the first line.
  EXPECT_EQ(names[0]->lines.size(), 2u);
  // Two lines of 10 pt at 1.2 spacing, about 8.47 mm, exceed the 5 mm band. The first row grows
  // and the second starts that much lower, while the third follows 5 mm after it.
  const double lineHeight = 10 * 25.4 / 72 * 1.2;
  EXPECT_DOUBLE_EQ(names[0]->y, 33);
  EXPECT_DOUBLE_EQ(names[0]->h, 2 * lineHeight);
  EXPECT_DOUBLE_EQ(names[1]->y, 33 + 2 * lineHeight);
  EXPECT_DOUBLE_EQ(names[2]->y, 33 + 2 * lineHeight + 5);
}

TEST_F(Layout, TheDatasetIsBackOnItsRecordAfterTheWalkAndAfterAnError) {
  FillLines(lines_, 10);
  lines_.SetRecNo(3);
  report_.PrepareReport();
  EXPECT_EQ(lines_.RecNo(), 3);
  EXPECT_FALSE(lines_.ControlsDisabled());

  // The handler stays attached to the dataset after the throw, so it is disarmed so that further
  // scrolls no longer throw.
  bool armed = true;
  lines_.AfterScroll = [&](TDataSet& ds) {
    if (armed && ds.RecNo() == 5) throw std::runtime_error("read failed");
  };
  // Even though reading fails on record 5, preparing must put the dataset back on record 3 and
  // re-enable its controls before the exception leaves.
  EXPECT_THROW(report_.PrepareReport(), std::runtime_error);
  armed = false;
  EXPECT_EQ(lines_.RecNo(), 3);
  EXPECT_FALSE(lines_.ControlsDisabled());
}

TEST_F(Layout, AClosedOrUnboundLinkHasNoRows) {
  FillLines(lines_, 5);
  lines_.Close();
  report_.PrepareReport();
  EXPECT_EQ(Items(0, "Name").size(), 0u);
  link_.SetDataSet(nullptr);
  report_.PrepareReport();
  EXPECT_EQ(Items(0, "Name").size(), 0u);
  // Without rows the footer still prints, with a sum of 0 and a count of 0.
  EXPECT_EQ(TextOf(0, "Total"), "合计 0 共0行");
}

TEST(LayoutObjects, WaybillObjectsSitOnThePageAndShrinkWhenAsked) {
  TReportTemplate t = Waybill({"[收件人地址]"});
  t.objects[0].w = 20;
  t.objects[0].h = 5;
  t.objects[0].wrap = false;
  t.objects[0].shrinkToFit = true;
  TReportObject hidden = Text("Hidden", 0, 0, 10, 5, "x");
  // A false visibility condition drops the object entirely, so the page holds only the address
  // item.
  hidden.visible = "1 = 2";
  t.objects.push_back(hidden);
  TReport report;
  report.SetTemplate(t);
  report.Dictionary().SetVariable("收件人地址", Variant("浙江省杭州市西湖区"));
  report.PrepareReport();
  const auto& page = report.PreparedPages().Pages().at(0);
  ASSERT_EQ(page.items.size(), 1u);
  EXPECT_EQ(page.width, 230);
  const TPreparedItem& item = page.items[0];
  EXPECT_EQ(item.x, 10);
  EXPECT_EQ(item.lines, std::vector<std::string>{"浙江省杭州市西湖区"});
  // 9 characters in 20 mm: 20 / 9 / 0.3528 = 6.3 pt, shrunk in half points.
  EXPECT_EQ(item.font.size, 6);
}

}  // namespace
}  // namespace quillo
