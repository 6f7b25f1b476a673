// Texts stay in their boxes on the delivered e-waybill and waybill, checked
// as an outside reader sees the PDF: every word pdftotext finds lies inside
// the box of the text it belongs to, long goods lists and addresses
// included, and a crop to a fitted box finds that box's text.
#include <QFile>
#include <regex>

#include "report/TemplateFormat.h"
#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;

struct Word {
  double x0, y0, x1, y1;  // points from the page's top-left corner
  std::string text;
};

std::vector<Word> WordsOf(const std::string& pdf) {
  const std::string html = RunCommand("pdftotext -bbox " + Quoted(pdf) + " -").out;
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

TReportTemplate Delivered(const char* file) {
  QFile f(QString(QUILLO_TEMPLATES) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
  return ReadTemplate(f.readAll().toStdString());
}

std::string GoodsLines(int count) {
  std::string goods;
  for (int i = 1; i <= count; ++i)
    goods += (i > 1 ? "\n" : "") + std::string("商品") + std::to_string(i) + " 蓝牙耳机 黑色 标准版 x" + std::to_string(i);
  return goods;
}

// The receiver's address of 100 bytes (GBK): 50 Chinese characters.
std::string LongAddress() {
  std::string address;
  const char* part = "浙江省杭州市余杭区文一西路海创园";
  while (address.size() < 150) address += part;  // 3 UTF-8 bytes a character
  return address.substr(0, 150);
}

// Prints the template with these variables to a PDF and checks that every
// word lies in the box of a text or barcode item of the page.
void ExpectEveryWordInItsBox(const TReportTemplate& tmpl, const std::map<std::string, std::string>& vars,
                             const std::string& pdf) {
  TReport report;
  const TPreparedReport pages = Prepare(report, tmpl, vars);
  ASSERT_EQ(pages.Pages().size(), 1u);
  ExportPdf(pages, pdf);
  const std::vector<Word> words = WordsOf(pdf);
  ASSERT_FALSE(words.empty());
  const double slack = 0.75;  // points: the glyph boxes pdftotext reports
  for (const Word& w : words) {
    bool inside = false;
    for (const TPreparedItem& item : pages.Pages()[0].items) {
      if (item.kind != TObjectKind::Text && item.kind != TObjectKind::Barcode) continue;
      const double x0 = item.x * kPointsPerMm, y0 = item.y * kPointsPerMm;
      const double x1 = (item.x + item.w) * kPointsPerMm, y1 = (item.y + item.h) * kPointsPerMm;
      if (w.x0 >= x0 - slack && w.y0 >= y0 - slack && w.x1 <= x1 + slack && w.y1 <= y1 + slack) inside = true;
    }
    EXPECT_TRUE(inside) << "\"" << w.text << "\" at " << w.x0 << "," << w.y0 << " - " << w.x1 << "," << w.y1;
  }
}

// The text pdftotext finds in a box of the page (mm).
std::string TextIn(const std::string& pdf, double x, double y, double w, double h) {
  auto pt = [](double mm) { return std::to_string(int(std::lround(mm * kPointsPerMm))); };
  return RunCommand("pdftotext -r 72 -x " + pt(x) + " -y " + pt(y) + " -W " + pt(w) + " -H " + pt(h) + " " +
                    Quoted(pdf) + " -")
      .out;
}

TEST(TextInItsBox, TheEWaybillKeepsLongGoodsListsAndAddressesInTheirBoxes) {
  TempDir dir;
  const TReportTemplate tmpl = Delivered("e-waybill.json");
  for (const int lines : {7, 12}) {
    SCOPED_TRACE(std::to_string(lines) + " goods lines");
    const std::string pdf = dir / ("e-waybill-" + std::to_string(lines) + ".pdf");
    ExpectEveryWordInItsBox(tmpl,
                            {{"内件详情", GoodsLines(lines)},
                             {"收件人地址", LongAddress()},
                             {"收件人姓名", "张三"},
                             {"订单编号", "1234567890123456"},
                             {"件数", "1"},
                             {"重量", "1.5"},
                             {"快递单号", "ZT0000000001"}},
                            pdf);
    // The goods box shows the first line; the order number keeps its own box.
    EXPECT_NE(TextIn(pdf, 18, 150, 78, 15).find("商品1"), std::string::npos);
    EXPECT_NE(TextIn(pdf, 4, 167.5, 92, 4.5).find("1234567890123456"), std::string::npos);
    EXPECT_EQ(TextIn(pdf, 4, 167.5, 92, 4.5).find("商品"), std::string::npos);
    EXPECT_EQ(TextIn(pdf, 2, 142, 96, 7).find("浙江"), std::string::npos);  // under the stub's address
    EXPECT_NE(TextIn(pdf, 18, 132, 78, 9).find("浙江省"), std::string::npos);
  }
}

TEST(TextInItsBox, TheWaybillsGoodsStayInsideTheirFrame) {
  TempDir dir;
  ExpectEveryWordInItsBox(Delivered("waybill.json"),
                          {{"内件详情", GoodsLines(9)}, {"收件人地址", LongAddress() + LongAddress()}},
                          dir / "waybill.pdf");
  // Nothing of the goods below the 内件 frame (83 .. 120 mm).
  EXPECT_EQ(TextIn(dir / "waybill.pdf", 10, 120.5, 102, 6).find("商品"), std::string::npos);
}

}  // namespace
}  // namespace quillo::qttest
