// The HTML and Excel exports read back by python3's own parsers: the HTML
// pages with their links, texts and pictures; the workbook's sheets, cell
// texts and pictures.
#include <fstream>

#include "report/qt/ReportExport.h"
#include "report/qt/QtReportTestSupport.h"

namespace quillo::qttest {
namespace {

// Two pages: a text, a framed text, a barcode and a line on each.
TReportTemplate TwoPages() {
  // A 100 x 80 mm page with zero margins; each band below is 70 mm tall, so two of them cannot
  // share one page (70 + 70 > 80). This makes the test's second page.
  TReportTemplate t = Page(100, 80);
  TReportBand band = reporttest::Band(btMasterData, "Rows", 70);
  // The name text pulls its value from the dictionary variable 收件人姓名, which both tests set to 张三.
  TReportObject name = Text("名称", 5, 5, 60, 8, "[收件人姓名]");
  name.font.bold = true;
  band.objects.push_back(name);
  // [PAGE#] becomes the page number, so the two pages differ only here. The variable 备注 is set to
  // "<b>&", so an export that did not escape it would give the HTML reader a tag instead of text.
  TReportObject framed = Text("备注", 5, 20, 90, 10, "第 [PAGE#] 页 [备注]");
  // All four sides framed at 0.3 mm. In the workbook each side shows up as its own picture.
  framed.frame = {true, true, true, true, 0.3, kBlack};
  framed.align = THAlign::Right;
  band.objects.push_back(framed);
  band.objects.push_back(Barcode(TBarcodeKind::Code128, "ZT0000000001", 5, 35, 60, 15));
  TReportObject line;
  line.kind = TObjectKind::Line;
  line.x = 5, line.y = 55, line.w = 90, line.h = 0;
  band.objects.push_back(line);
  // The same band twice gives two prepared pages with the same objects, which is why each page is
  // expected to carry the same links, texts and picture counts.
  t.bands = {band, band};
  return t;
}

// Writes the script into its own temporary folder, runs it with python3 and the quoted argument,
// and returns only what it printed to standard output.
std::string Python(const std::string& script, const std::string& argument) {
  TempDir dir;
  std::ofstream(dir / "read.py") << script;
  return RunCommand("python3 " + Quoted(dir / "read.py") + " " + Quoted(argument)).out;
}

TEST(HtmlExport, PagesWithTheFourLinksEscapedTextsAndPictures) {
  TReport report;
  // The 2-page assert below stops the test early. Otherwise the script would fail to open the
  // second page's file and print a confusing result.
  const TPreparedReport& prepared = Prepare(report, TwoPages(), {{"收件人姓名", "张三"}, {"备注", "<b>&"}});
  ASSERT_EQ(prepared.Pages().size(), 2u);
  TempDir dir;
  // The second page goes to a sibling file with "_2" added before the extension, which is the name
  // the script opens next to the first one.
  ExportHtml(prepared, dir / "运单.htm");
  // Per page: the links, the text as a browser reads it, the pictures.
  const std::string read = Python(R"PY(
import sys, os, html.parser
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.links = []; self.text = []; self.images = []; self.charset = None; self.href = None
        self.skip = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.skip = tag in ('style', 'title')
        if tag == 'meta': self.charset = a.get('charset')
        if tag == 'a': self.href = a['href']
        if tag == 'img': self.images.append(a['src'])
    def handle_data(self, data):
        if self.href: self.links.append(data + '=' + self.href); self.href = None
        elif data.strip() and not self.skip: self.text.append(data.strip())
    def handle_endtag(self, tag):
        self.skip = False
folder = os.path.dirname(sys.argv[1])
for name in ['运单.htm', '运单_2.htm']:
    p = Page(); p.feed(open(os.path.join(folder, name), encoding='utf-8').read())
    print(name, p.charset, ' '.join(p.links))
    print(' | '.join(p.text))
    print(all(os.path.getsize(os.path.join(folder, i)) > 0 for i in p.images), len(p.images))
)PY", dir / "运单.htm");
  // Both pages carry the same four links: "previous" on page 1 and "next" on page 2 point at the
  // page itself. "<b>&" comes back as plain text, so the export escaped it. Each page has one
  // picture file, and it is not empty.
  EXPECT_EQ(read,
            "运单.htm utf-8 第一页=运单.htm 上一页=运单.htm 下一页=运单_2.htm 最后一页=运单_2.htm\n"
            "张三 | 第 1 页 <b>&\n"
            "True 1\n"
            "运单_2.htm utf-8 第一页=运单.htm 上一页=运单.htm 下一页=运单_2.htm 最后一页=运单_2.htm\n"
            "张三 | 第 2 页 <b>&\n"
            "True 1\n");
}

TEST(ExcelExport, OneSheetPerPageWithTheCellTextsAndPictures) {
  TReport report;
  const TPreparedReport& prepared = Prepare(report, TwoPages(), {{"收件人姓名", "张三"}, {"备注", "<b>&"}});
  TempDir dir;
  std::vector<std::string> opened;
  // The opener is called with the finished file instead of opening it. It is reset right after so
  // later tests don't call a lambda whose captured vector has gone.
  SetExportOpener([&](const std::string& file) { opened.push_back(file); });
  ExportXlsx(prepared, dir / "运单.xlsx");
  SetExportOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{dir / "运单.xlsx"});
  // No ".part" file is left next to the finished workbook.
  EXPECT_FALSE(std::filesystem::exists(dir / "运单.xlsx.part"));

  // Sheet names, cell texts in row order, merged ranges (the framed text
  // spans two columns), and the pictures
  // (the barcode, the line, the text's four frame sides) with their formats.
  const std::string read = Python(R"PY(
import sys, zipfile, re, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
rel = '{http://schemas.openxmlformats.org/package/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
shared = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m']))
          for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]
book = ET.fromstring(z.read('xl/workbook.xml'))
book_rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
for sheet in book.find('m:sheets', ns):
    path = 'xl/' + book_rels[sheet.get('{%s}id' % ns['r'])]
    root = ET.fromstring(z.read(path))
    texts = [shared[int(c.find('m:v', ns).text)] for c in root.iter('{%s}c' % ns['m']) if c.get('t') == 's']
    merges = len(root.findall('.//m:mergeCell', ns))
    rels_path = path.replace('worksheets/', 'worksheets/_rels/') + '.rels'
    pictures = []
    if rels_path in z.namelist():
        for r in ET.fromstring(z.read(rels_path)):
            if r.get('Type').endswith('/drawing'):
                drawing = 'xl/drawings/' + r.get('Target').split('/')[-1]
                drels = 'xl/drawings/_rels/' + drawing.split('/')[-1] + '.rels'
                targets = {t.get('Id'): t.get('Target') for t in ET.fromstring(z.read(drels))}
                blips = re.findall(r'r:embed="([^"]+)"', z.read(drawing).decode())
                pictures = [targets[b].split('.')[-1] for b in blips]
    print(sheet.get('name'), texts, merges, len(pictures), set(pictures))
)PY", dir / "运单.xlsx");
  // One sheet per page, named 第N页. The texts follow row order, name first, with the same escaping
  // check as HTML. There is one merged range, for the framed text, and six pictures, all BMP.
  EXPECT_EQ(read,
            "第1页 ['张三', '第 1 页 <b>&'] 1 6 {'bmp'}\n"
            "第2页 ['张三', '第 2 页 <b>&'] 1 6 {'bmp'}\n");
}

}  // namespace
}  // namespace quillo::qttest
