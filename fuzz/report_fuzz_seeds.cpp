// Writes the seeds of the report fuzz targets: templates into the first
// folder, prepared reports into the second (with the targets' leading byte).
#include <zlib.h>

#include <fstream>
#include <string>

#include "report/Base64.h"
#include "report/PreparedFile.h"
#include "report/Report.h"
#include "report/TemplateFormat.h"

namespace {

using namespace quillo;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every object gets the same 40 by 10 size; only kind, name and text vary.
TReportObject Object(TObjectKind kind, std::string name, std::string text) {
  TReportObject o;
  o.kind = kind;
  o.name = std::move(name);
  o.w = 40;
  o.h = 10;
  o.text = std::move(text);
  return o;
}

// A template that reaches many reader branches: an embedded picture, the background placement
// keys, a variable, a data band, a page footer and one object of each listed kind.
TReportTemplate Sample() {
  TReportTemplate t;
  t.pictures.push_back(MakePicture(*Base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="), "seed", "picture"));
  t.page.background = 0;
  t.page.backgroundLeft = -2.5;  // the optional keys of the background's place
  t.page.backgroundScale = 150;
  t.variables = {{"", "收件人姓名"}};
  TReportBand rows;
  rows.kind = btMasterData;
  rows.name = "Rows";
  rows.dataSet = "RMFHDataSet";
  rows.objects.push_back(Object(TObjectKind::Text, "Name", "[RMFHDataSet.HWName] [SUM(RMFHDataSet.SL)]"));
  t.bands.push_back(rows);
  // The footer copies the data band, then drops its data set and replaces the object's text with
  // page-number expressions.
  TReportBand footer = rows;
  footer.kind = btPageFooter;
  footer.dataSet.clear();
  footer.objects[0].text = "第[PAGE#]页 共[TOTALPAGES]页";
  t.bands.push_back(footer);
  t.objects.push_back(Object(TObjectKind::Text, "Memo1", "[IIF([显示寄件日期]='Y', FormatDateTime('yyyy',[寄件日期]),'')]"));
  t.objects.push_back(Object(TObjectKind::Barcode, "Bar", "[快递单号]"));
  t.objects.push_back(Object(TObjectKind::CheckBox, "Check", "[保价]='Y'"));
  t.objects.push_back(Object(TObjectKind::Line, "Line", ""));
  t.objects.push_back(Object(TObjectKind::Rectangle, "Box", ""));
  TReportObject picture = Object(TObjectKind::Picture, "Logo", "");
  // Refers to the template's first picture, index 0.
  picture.picture = 0;
  t.objects.push_back(picture);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // Both folders are required; with fewer arguments the program exits with 2.
  if (argc < 3) return 2;
  const std::string templates = argv[1], prepared = argv[2];
  Write(templates + "/sample.json", WriteTemplate(Sample()));
  // A default template seeds the reader with the smallest text WriteTemplate produces.
  Write(templates + "/empty.json", WriteTemplate(TReportTemplate()));
  TReport report;
  report.SetTemplate(Sample());
  // Sets the variables that the barcode and check box texts name, so preparing has values for
  // them.
  report.Dictionary().SetVariable("快递单号", Variant("690123456789"));
  report.Dictionary().SetVariable("保价", Variant("Y"));
  report.PrepareReport();
  const std::string file = WritePreparedReport(report.PreparedPages());
  // A leading zero byte is even, so the prepared-report target reads the rest as a whole file.
  Write(prepared + "/sample.rmp", std::string(1, '\0') + file);
  // The same body framed by the target itself: the CBOR alone, after the odd byte.
  std::string body;
  {
    // The layout matches the target's Framed. There are six leading bytes, then an 8-byte
    // little-endian body size at offset 6, then the compressed body from offset 14.
    std::string packed = file.substr(14);
    uint64_t size = 0;
    // Reads from the highest byte down, so byte 6 ends lowest. For example, byte 6 = 0x00 and byte
    // 7 = 0x01 give 1, then 256.
    for (int i = 7; i >= 0; --i) size = size << 8 | uint8_t(file[6 + size_t(i)]);
    body.resize(size);
    // The recorded size serves both as the buffer length and as the limit uncompress may fill.
    uLongf out = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(body.data()), &out, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
  }
  // Byte 1 is odd, so the target wraps this body with Framed before reading it.
  Write(prepared + "/sample-body.rmp", std::string(1, '\1') + body);
  return 0;
}
