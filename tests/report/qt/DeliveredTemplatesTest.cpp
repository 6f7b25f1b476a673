// The templates delivered in "regulation.tdb" (as the build wrote it): one
// default per category, names within repname's 32 GBK bytes, and every
// template loads, prepares with every report variable set and renders, with
// no unresolved names; the e-waybill's barcodes read back as its number.
#include <cstdlib>
#include <set>

#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredRows.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/text/DateTime.h"
#include "platform/text/TextCodec.h"
#include "report/ReportDataSet.h"
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

// Columns copied from the report table. The test loads repnr as the template blob, counts rows
// whose bz is "Y" per replei, and collects bzname from rows with an empty replei.
struct Row {
  std::string repname, replei, bzname, bz, repnr;
  bool isshow;
};

std::vector<Row> DeliveredRows() {
  // Opens regulation.tdb from the program directory with the fixed password and copies every row
  // of the report table, in table order.
  TKelpTable table;
  table.SetDatabaseName(std::string(QUILLO_PROGRAM_DIR) + "/regulation.tdb");
  table.SetPassword(FixedDatabasePassword());
  table.SetTableName("report");
  table.Open();
  std::vector<Row> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back({table.FieldByName("repname").AsString(), table.FieldByName("replei").AsString(),
                    table.FieldByName("bzname").AsString(), table.FieldByName("bz").AsString(),
                    table.FieldByName("repnr").AsString(), table.FieldByName("isshow").AsBoolean()});
  }
  return rows;
}

// Every report variable the data module defines, with sample values.
void SetSampleVariables(TReportDictionary& d) {
  // The sample values test the layout: long addresses, a two-line 内件详情, markup-like characters in
  // 客户留言, a negative 整单优惠, and "Y" for the 显示寄件日期 condition.
  const std::pair<const char*, const char*> texts[] = {
      {"寄件人姓名", "王小明"}, {"始发地", "杭州"}, {"寄件人单位", "小明数码专营店"},
      {"寄件人地址", "浙江省杭州市余杭区文一西路998号海创园5号楼"}, {"寄件人手机", "13800138000"},
      {"寄件人电话", "0571-88886666"}, {"寄件人邮编", "311121"}, {"寄件人代码", "HZ001"},
      {"寄件人签名", "王小明"}, {"收件人姓名", "张三"}, {"目的地", "北京 朝阳"}, {"收件人单位", "北京某某科技有限公司"},
      {"收件人地址", "北京市 朝阳区 建国路 88号 SOHO现代城 A座 1808室"}, {"省", "北京市"}, {"市", "朝阳区"},
      {"区", "建国路"}, {"收件人手机", "13912345678"}, {"收件人电话", "010-65660000"}, {"收件人邮编", "100022"},
      {"快递单号", "ZT0000000001"}, {"订单编号", "1234567890123456;2234567890123456"}, {"快递公司", "中通快递"},
      {"付款方式", "寄付月结"}, {"订单备注", "周末送货"}, {"数据来源", "淘宝"}, {"网店用户名", "小明数码"},
      {"小旗颜色", "红"}, {"客服名称", "客服一"}, {"付款时间", "2024-05-01 10:20:30"}, {"整单优惠", "-5"},
      {"运送方式", "快递"}, {"编号", "42"}, {"件数", "1"}, {"重量", "1.5"}, {"体积", "0.01"},
      {"内件详情", "蓝牙耳机 x1\n充电线 x2"}, {"保价费", "2"}, {"运费", "12"}, {"客户留言", "请用顺丰<b>&"},
      {"广告语", "好评返现 5 元"}, {"销售金额", "199.5"}, {"显示寄件日期", "Y"},
      {"统计打印类别", "已打印"}, {"统计快递公司", "中通"}, {"统计数据来源", "淘宝"}, {"统计网店用户名", "淘宝"},
      {"统计客服名称", "客服一"}, {"统计小旗颜色", "红"}};
  for (const auto& [name, value] : texts) d.SetVariable(name, Variant(std::string(value)));
  // These variables are set as date values rather than text, so templates that format them get a
  // real date.
  for (const char* date : {"寄件日期", "订单时间", "统计起始日期", "统计终止日期"})
    d.SetVariable(date, Variant::FromDateTime(EncodeDate(2024, 5, 2)));
}

// A dataset of the given text and float fields, with rows of sample values.
void Fill(TMemoryDataSet& ds, const std::vector<std::string>& texts, const std::vector<std::string>& numbers, int rows) {
  for (const auto& f : texts) ds.FieldDefs().Add(f, ftString, 200);
  for (const auto& f : numbers) ds.FieldDefs().Add(f, ftFloat);
  ds.CreateDataSet();
  for (int i = 1; i <= rows; ++i) {
    ds.Append();
    for (const auto& f : texts) ds.FieldByName(f).SetAsString(f + " 样例" + std::to_string(i));
    // Row i gets each text field's name followed by 样例 and i, and i * 1.5 in every number field;
    // row 2, for example, holds 3.0.
    for (const auto& f : numbers) ds.FieldByName(f).SetAsFloat(i * 1.5);
    ds.Post();
  }
  ds.First();
}

TEST(DeliveredTemplates, OneDefaultPerCategoryAndEveryTemplatePreparesAndRenders) {
  const std::vector<Row> rows = DeliveredRows();
  // The table must hold exactly as many rows as DeliveredTemplates lists.
  ASSERT_EQ(rows.size(), DeliveredTemplates().size());

  std::map<std::string, int> defaults;
  std::set<std::string> couriers;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.repname);
    // The name in GBK must fit 32 bytes; a Chinese character takes two GBK bytes, so at most 16 of
    // them fit.
    EXPECT_LE(Utf8ToGbk(r.repname).size(), 32u);
    EXPECT_TRUE(r.isshow);
    if (r.bz == "Y") ++defaults[r.replei];
    if (r.replei.empty()) couriers.insert(r.bzname);
  }
  // Exactly one row with bz "Y" in each of the four categories, and no default in any other.
  EXPECT_EQ(defaults, (std::map<std::string, int>{{"", 1}, {"FHD", 1}, {"TJR", 1}, {"HBTJR", 1}}));
  for (const DeliveredCourier& c : DeliveredCouriers()) EXPECT_TRUE(couriers.count(c.name)) << c.name;

  TMemoryDataSet lines, orders, items;
  Fill(lines, {"HWName", "SPATT", "SPBM"}, {"XH", "SL", "DJ", "YHJE", "JE"}, 3);
  Fill(orders, {"SOrderID", "SName", "SMDD", "SKDD", "SKDDH"}, {"SJS", "SJE"}, 4);
  Fill(items, {"HWName", "SPBM", "SPATT"}, {"SL", "JE"}, 5);
  // Templates find the datasets under these names; each link wraps one dataset filled above.
  TReportDataSet linkLines("RMFHDataSet", &lines), linkOrders("RMTJMQ", &orders), linkItems("RMHBSPQ", &items);

  TempDir dir;
  const char* keep = std::getenv("QUILLO_RENDER_DIR");  // to look at the renders by hand
  std::set<std::string> rendered;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.repname);
    TReport report;
    ASSERT_NO_THROW(report.LoadFromBlob(r.repnr));
    SetSampleVariables(report.Dictionary());
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.UnresolvedNames(), std::vector<std::string>{});
    EXPECT_TRUE(report.PreparedPages().Warnings().empty());
    // Every row is loaded and prepared, but a blob shared by several rows is rendered only once,
    // under the name of the first such row.
    if (!rendered.insert(r.repnr).second) continue;
    const std::string png = (keep ? std::string(keep) : dir / "") + "/" + r.repname + ".png";
    ExportImages(report.PreparedPages(), png, "png");
    if (r.bzname.find("电子") != std::string::npos) {
      // The number twice: on the label and on the stub below 108 mm (zbar
      // reports one symbol for two equal ones, so each part on its own).
      const QImage label(QString::fromStdString(png));
      // Converts 108 mm to pixel rows at 300 dpi: 108 * 300 / 25.4 is about 1275.6, truncated to
      // 1275, where the label ends and the stub begins.
      const int cut = int(108 * 300 / 25.4);
      for (const QRect part : {QRect(0, 0, label.width(), cut), QRect(0, cut, label.width(), label.height() - cut)}) {
        label.copy(part).save(QString::fromStdString(dir / "part.png"));
        EXPECT_EQ(RunCommand("zbarimg --quiet --raw " + Quoted(dir / "part.png")).out, "ZT0000000001\n");
      }
    }
  }
}

}  // namespace
}  // namespace quillo::qttest
