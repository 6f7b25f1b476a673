/*
 * Tests MakeBarcode's geometry: EAN-13 check digits, bar widths from the module width, bars kept
 * inside the box, each symbology accepting its data, and placeholders for data a symbology cannot
 * take. It then runs a barcode object through a prepared report. Bad data gives a placeholder item
 * and one warning naming the object and its data while the page is still prepared, and preparing
 * again with good data clears the warning and keeps the rotation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ReportTestSupport.h"
#include "report/Barcode.h"
#include "report/Report.h"

namespace quillo {
namespace {

using namespace reporttest;

// The rightmost bar edge, or 0 when there are no bars.
double Right(const TBarcodeGeometry& g) {
  double right = 0;
  for (const auto& bar : g.bars) right = std::max(right, bar.x + bar.w);
  return right;
}

TEST(Barcode, Ean13GetsItsCheckDigitAndFitsTheBox) {
  // Twelve digits are given and the thirteenth is computed: (6+0+2+4+6+8) + 3×(9+1+3+5+7+9) = 26 +
  // 102 = 128, and 10 − 8 gives the check digit 2.
  const TBarcodeGeometry g = MakeBarcode(TBarcodeKind::Ean13, "690123456789", 60, 20, 0, true, 4);
  ASSERT_FALSE(g.placeholder) << g.warning;
  EXPECT_EQ(g.text, "6901234567892");
  EXPECT_EQ(g.textTop, 16);
  EXPECT_LE(Right(g), 60 + 1e-9);
  for (const auto& bar : g.bars) EXPECT_LE(bar.y + bar.h, 16 + 1e-4);
}

TEST(Barcode, ModuleWidthSetsTheBarWidths) {
  // Code 128 starts with a 2-module bar: at 0.5 mm a module it is 1 mm wide.
  const TBarcodeGeometry g = MakeBarcode(TBarcodeKind::Code128B, "SF1234567890", 200, 15, 0.5, false, 0);
  ASSERT_FALSE(g.bars.empty());
  EXPECT_DOUBLE_EQ(g.bars[0].x, 0);
  EXPECT_DOUBLE_EQ(g.bars[0].w, 1.0);
  EXPECT_DOUBLE_EQ(g.bars[0].h, 15);
  // With the sixth argument false, no human-readable text is produced.
  EXPECT_TRUE(g.text.empty());
}

TEST(Barcode, EverySymbologyTakesItsData) {
  struct Case {
    TBarcodeKind kind;
    const char* data;
  };
  for (const Case& c : {Case{TBarcodeKind::Code128, "75312345678901"}, Case{TBarcodeKind::Code39, "YT1234567890"},
                        Case{TBarcodeKind::QrCode, "收件人:张三 13800138000"}, Case{TBarcodeKind::Pdf417, "ZT 中通 123"},
                        Case{TBarcodeKind::DataMatrix, "Data Matrix 数据"}}) {
    // Every kind, the 2D ones included, must fit a 30 by 30 box.
    const TBarcodeGeometry g = MakeBarcode(c.kind, c.data, 30, 30, 0, true, 4);
    EXPECT_FALSE(g.placeholder) << c.data << ": " << g.warning;
    EXPECT_FALSE(g.bars.empty()) << c.data;
    EXPECT_LE(Right(g), 30 + 1e-9) << c.data;
  }
}

TEST(Barcode, BadDataPrintsAPlaceholderWithAWarningAndTheJobGoesOn) {
  EXPECT_TRUE(MakeBarcode(TBarcodeKind::Ean13, "69012345678A", 60, 20, 0, true, 4).placeholder);
  // The right check digit for these twelve digits is 2, as computed above.
  EXPECT_TRUE(MakeBarcode(TBarcodeKind::Ean13, "6901234567891", 60, 20, 0, true, 4).placeholder);  // wrong check digit
  EXPECT_TRUE(MakeBarcode(TBarcodeKind::Code128B, "中文", 60, 20, 0, true, 4).placeholder);
  EXPECT_FALSE(MakeBarcode(TBarcodeKind::Code128, "", 60, 20, 0, true, 4).placeholder);  // no data, nothing drawn

  TReportTemplate t = Waybill({"[快递单号]"});
  TReportObject bar;
  bar.kind = TObjectKind::Barcode;
  bar.name = "单号条码";
  bar.x = 10;
  bar.y = 40;
  bar.w = 60;
  bar.h = 15;
  bar.symbology = TBarcodeKind::Ean13;
  bar.text = "[快递单号]";
  bar.rotation = 90;
  t.objects.push_back(bar);
  TReport report;
  report.SetTemplate(t);
  report.Dictionary().SetVariable("快递单号", Variant("ABC"));
  ASSERT_TRUE(report.PrepareReport());
  const auto& items = report.PreparedPages().Pages().at(0).items;
  // The text object and the barcode: bad data does not stop the page from being prepared.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].lines.at(0), "ABC");
  EXPECT_TRUE(items[1].barcode.placeholder);
  ASSERT_EQ(report.PreparedPages().Warnings().size(), 1u);
  // The warning names the object and quotes the data it was given.
  EXPECT_NE(report.PreparedPages().Warnings()[0].find("单号条码 \"ABC\""), std::string::npos);

  report.Dictionary().SetVariable("快递单号", Variant("690123456789"));
  report.PrepareReport();
  const TPreparedItem& turned = report.PreparedPages().Pages().at(0).items.at(1);
  EXPECT_FALSE(turned.barcode.placeholder);
  EXPECT_EQ(turned.rotation, 90);
  EXPECT_LE(Right(turned.barcode), 15 + 1e-9);  // turned: the bars run along the object's height
  // Preparing again starts with a fresh warning list.
  EXPECT_TRUE(report.PreparedPages().Warnings().empty());
}

}  // namespace
}  // namespace quillo
