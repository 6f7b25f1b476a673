// Barcodes as the page painter draws them, read back by an independent
// decoder (zbarimg) from 300-dpi PNG exports, upright and turned.
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

struct Case {
  TBarcodeKind kind;
  std::string data;
  std::string reads;
};

TEST(BarcodeReadBack, ZbarReadsWhatWasPrintedAtZeroAndNinetyDegrees) {
  const std::vector<Case> cases = {
      {TBarcodeKind::Code128, "1234567890123", "1234567890123"},
      {TBarcodeKind::Code128, "ZT0000000001", "ZT0000000001"},
      {TBarcodeKind::Code128, "SF1234567890123", "SF1234567890123"},
      {TBarcodeKind::Code39, "YT12345", "YT12345"},
      {TBarcodeKind::Ean13, "690123456789", "6901234567892"},
      {TBarcodeKind::QrCode, "https://example.com/?a=1", "https://example.com/?a=1"},
      {TBarcodeKind::QrCode, "中通快递 收件人", "中通快递 收件人"},
  };
  // One small page per code and angle, so a failure names its case.
  TempDir dir;
  for (const Case& c : cases) {
    const bool matrix = IsMatrixCode(c.kind);
    for (const int rotation : {0, 90}) {
      SCOPED_TRACE(c.data + " at " + std::to_string(rotation) + " degrees");
      const double along = matrix ? 30 : 70, across = 30;
      TReportTemplate t = Page(rotation ? across + 10 : along + 10, rotation ? along + 10 : across + 10);
      t.objects.push_back(rotation ? Barcode(c.kind, c.data, 5, 5, across, along, 90)
                                   : Barcode(c.kind, c.data, 5, 5, along, across, 0));
      TReport report;
      ExportImages(Prepare(report, t), dir / "code.png", "png");
      const CommandResult result = RunCommand("zbarimg --quiet --raw " + Quoted(dir / "code.png"));
      EXPECT_EQ(result.out, c.reads + "\n");
    }
  }
}

}  // namespace
}  // namespace quillo::qttest
