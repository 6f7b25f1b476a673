// The report engine's Qt drawing beside the floor of drawing the same
// primitives straight into Qt in the same run:
// - 1 000 e-waybill pages (texts, frames, Code 128, QR) prepared by the
//   engine and written to PDF (and the writing alone), beside QPainter into QPdfWriter drawing the
//   same texts, frames and bars (bars computed once, outside the timing);
// - one page drawn to a 300-dpi image, beside the same floor on a QImage.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <memory>

#include "report/Barcode.h"
#include "report/CompositeReport.h"
#include "report/Report.h"
#include "report/TemplateFormat.h"
#include "report/qt/PageRenderer.h"
#include "report/qt/QtReportServices.h"
#include "report/qt/ReportExport.h"
#include "report/qt/ReportFonts.h"

namespace {

using namespace quillo;

// argc and argv are static because QGuiApplication keeps references to them for its lifetime; the
// offscreen platform is chosen only when none is set, before the static application is built on
// the first call.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_report_qt";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  InstallQtReportServices();
}

// Framed texts get frame {true, true, true, true, 0.3, kBlack}; the floor draws every frame with a
// 0.3 black pen.
TReportObject Text(double x, double y, double w, double h, std::string text, double size, bool frame) {
  TReportObject o;
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.text = std::move(text);
  o.font.size = size;
  if (frame) o.frame = {true, true, true, true, 0.3, kBlack};
  return o;
}

// A barcode object carries its data in text, here a bracketed variable name.
TReportObject Code(TBarcodeKind kind, double x, double y, double w, double h, std::string data) {
  TReportObject o;
  o.kind = TObjectKind::Barcode;
  o.symbology = kind;
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.text = std::move(data);
  return o;
}

// The label: 12 texts (five framed, two shrinking to fit), a Code 128 and a QR code.
TReportTemplate Label() {
  TReportTemplate t;
  // The 100 and 180 here equal the millimetre page size the PDF floor gives its writer.
  t.page = {100, 180, false, 0, 0, 0, 0, -1};
  auto& o = t.objects;
  o.push_back(Text(4, 4, 50, 8, "[快递公司]", 14, false));
  o.push_back(Code(TBarcodeKind::Code128, 10, 15, 80, 21, "[快递单号]"));
  o.push_back(Text(4, 39, 92, 13, "[目的地]", 24, true));
  o.push_back(Text(4, 55, 92, 6, "[收件人姓名] [收件人手机]", 11, true));
  o.push_back(Text(4, 62, 92, 15, "[收件人地址]", 10, true));
  o.push_back(Text(4, 80, 92, 5, "[寄件人姓名] [寄件人手机]", 9, false));
  o.push_back(Text(4, 86, 92, 10, "[寄件人地址]", 8, false));
  o.push_back(Text(4, 99, 60, 5, "签收人：", 9, false));
  o.push_back(Code(TBarcodeKind::QrCode, 70, 100, 25, 25, "[快递单号]"));
  o.push_back(Text(4, 128, 92, 14, "[内件详情]", 8, true));
  o.push_back(Text(4, 145, 92, 5, "订单编号：[订单编号]", 8, false));
  o.push_back(Text(4, 151, 92, 5, "重量：[重量]", 8, true));
  o.push_back(Text(4, 157, 92, 5, "备注：[订单备注]", 8, false));
  // The address and goods shrink to fit, as on the delivered e-waybill.
  o[4].shrinkToFit = o[9].shrinkToFit = true;
  return t;
}

// Values vary with i so pages differ: i = 5 gives ZT1000000005 as the number, a name ending in 5 %
// 100 = 5 and an address part 5 % 30 = 5; the goods detail holds a newline, so it spans two lines.
void SetVariables(TReport& r, int i) {
  auto& d = r.Dictionary();
  d.SetVariable("快递公司", Variant("中通快递"));
  d.SetVariable("快递单号", Variant("ZT" + std::to_string(1000000000 + i)));
  d.SetVariable("目的地", Variant("北京 朝阳"));
  d.SetVariable("收件人姓名", Variant("张三" + std::to_string(i % 100)));
  d.SetVariable("收件人手机", Variant("13912345678"));
  d.SetVariable("收件人地址", Variant("北京市朝阳区建国路88号SOHO现代城A座" + std::to_string(i % 30) + "层1808室"));
  d.SetVariable("寄件人姓名", Variant("王小明"));
  d.SetVariable("寄件人手机", Variant("13800138000"));
  d.SetVariable("寄件人地址", Variant("浙江省杭州市余杭区文一西路998号海创园5号楼"));
  d.SetVariable("内件详情", Variant("蓝牙耳机 x1\n充电线 x2"));
  d.SetVariable("订单编号", Variant(std::to_string(2024000000000000LL + i)));
  d.SetVariable("重量", Variant("1.5"));
  d.SetVariable("订单备注", Variant("周末送货"));
}

constexpr int kPages = 1000;

// Written once into a function-local static; each call returns a copy of the bytes.
std::string WriteTemplateForBench() {
  static const std::string bytes = WriteTemplate(Label());
  return bytes;
}

// What the floor draws on one page: the same texts as single lines, the
// frames, and the bars of both codes.
struct FloorPage {
  std::vector<std::pair<QRectF, QString>> texts;  // mm box, text
  std::vector<QRectF> frames;
  std::vector<QRectF> bars;                       // mm, placed
};

// Each text item keeps its prepared lines joined by newlines and adds its box as a frame when any
// side is on; barcode bars are relative to their item, so a bar at b.x = 2 in an item at x = 10
// lands at 12 mm.
FloorPage MakeFloorPage(const TPreparedPage& page) {
  FloorPage f;
  for (const TPreparedItem& item : page.items) {
    const QRectF box(item.x, item.y, item.w, item.h);
    if (item.kind == TObjectKind::Text) {
      QStringList lines;
      for (const auto& line : item.lines) lines << QString::fromStdString(line);
      f.texts.emplace_back(box, lines.join('\n'));
      if (item.frame.Any()) f.frames.push_back(box);
    } else if (item.kind == TObjectKind::Barcode) {
      for (const TBarRect& b : item.barcode.bars) f.bars.emplace_back(item.x + b.x, item.y + b.y, b.w, b.h);
    }
  }
  return f;
}

// save and restore keep the scaling from piling up, as one painter draws all 1 000 PDF pages; dpi
// / 25.4 maps millimetres to device pixels, about 11.81 per mm at 300 dpi.
void DrawFloorPage(QPainter& p, double dpi, const FloorPage& f, const QFont& font) {
  p.save();
  p.scale(dpi / 25.4, dpi / 25.4);
  p.setPen(QPen(Qt::black, 0.3));
  for (const QRectF& r : f.frames) p.drawRect(r);
  for (const QRectF& r : f.bars) p.fillRect(r, Qt::black);
  // Texts are drawn in reference units: the scale is divided by kReferenceUnitsPerMm and each box
  // multiplied by it, so boxes land in the same mm places while the font is sized in reference
  // units.
  p.scale(1 / kReferenceUnitsPerMm, 1 / kReferenceUnitsPerMm);
  p.setFont(font);
  for (const auto& [box, text] : f.texts) {
    const QRectF r(box.x() * kReferenceUnitsPerMm, box.y() * kReferenceUnitsPerMm, box.width() * kReferenceUnitsPerMm,
                   box.height() * kReferenceUnitsPerMm);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
  }
  p.restore();
}

// The 1 000 labels as one composite job, prepared.
struct Job {
  // unique_ptr keeps each report at one address while the vector grows, so the pointers handed to
  // the composite stay valid; composite is declared after reports and is destroyed first.
  std::vector<std::unique_ptr<TReport>> reports;
  TCompositeReport composite;
  Job() {
    const std::string bytes = WriteTemplateForBench();
    for (int i = 0; i < kPages; ++i) {
      reports.push_back(std::make_unique<TReport>());
      reports.back()->LoadFromBlob(bytes);
      SetVariables(*reports.back(), i);
      composite.AddReport(reports.back().get());
    }
    // Construction prepares all 1 000 pages, so a Job made inside a timed loop times the
    // preparation too.
    composite.PrepareReport();
  }
};

// Every run writes over the same file in the temporary directory.
std::string TempPdf() { return (std::filesystem::temp_directory_path() / "bench_report_qt.pdf").string(); }

void BM_EngineWaybillsToPdf(benchmark::State& state) {
  EnsureApp();
  for (auto _ : state) {
    Job job;
    ExportPdf(job.composite.PreparedPages(), TempPdf());
  }
  state.counters["pages"] = kPages;
}

// The drawing alone: the same pages prepared once, outside the timing.
void BM_EnginePreparedWaybillsToPdf(benchmark::State& state) {
  EnsureApp();
  // Preparation happens here, outside the timed loop; only ExportPdf is timed.
  const Job job;
  for (auto _ : state) ExportPdf(job.composite.PreparedPages(), TempPdf());
  state.counters["pages"] = kPages;
}

void BM_FloorWaybillsToPdf(benchmark::State& state) {
  EnsureApp();
  // The pages the engine prepares, turned into plain primitives outside the timing.
  std::vector<FloorPage> pages;
  const Job job;
  for (const auto& page : job.composite.PreparedPages().Pages()) pages.push_back(MakeFloorPage(page));
  TReportFont font;
  // The floor draws every text in this one font, built from a default TReportFont.
  const QFont qfont = ReferenceFont(font);
  for (auto _ : state) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageSize(QPageSize(QSizeF(100, 180), QPageSize::Millimeter));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&writer);
      for (size_t i = 0; i < pages.size(); ++i) {
        if (i) writer.newPage();
        DrawFloorPage(painter, writer.resolution(), pages[i], qfont);
      }
    }
    // The buffered PDF is written in one call, so the floor also pays the file write.
    std::FILE* f = std::fopen(TempPdf().c_str(), "wb");
    std::fwrite(out.constData(), 1, size_t(out.size()), f);
    std::fclose(f);
  }
  state.counters["pages"] = kPages;
}

void BM_EnginePageTo300DpiImage(benchmark::State& state) {
  EnsureApp();
  TReport report;
  report.LoadFromBlob(WriteTemplateForBench());
  SetVariables(report, 1);
  report.PrepareReport();
  const TPreparedReport& prepared = report.PreparedPages();
  for (auto _ : state) {
    PageRenderer renderer;
    // PagePixels gives the page size in pixels at 300 dpi; a fresh renderer and image are made
    // every iteration.
    QImage image(PagePixels(prepared.Pages()[0], 300), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.Draw(painter, 300, prepared, prepared.Pages()[0]);
    // Painting is ended before the bits are read.
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
}

void BM_FloorPageTo300DpiImage(benchmark::State& state) {
  EnsureApp();
  TReport report;
  report.LoadFromBlob(WriteTemplateForBench());
  SetVariables(report, 1);
  report.PrepareReport();
  // The primitives are built from the prepared first page once, outside the loop.
  const FloorPage page = MakeFloorPage(report.PreparedPages().Pages()[0]);
  const QFont qfont = ReferenceFont(TReportFont());
  for (auto _ : state) {
    QImage image(PagePixels(report.PreparedPages().Pages()[0], 300), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawFloorPage(painter, 300, page, qfont);
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
}

}  // namespace

// Three iterations each, since one iteration handles 1 000 pages.
BENCHMARK(BM_EngineWaybillsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnginePreparedWaybillsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorWaybillsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnginePageTo300DpiImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPageTo300DpiImage)->Unit(benchmark::kMillisecond);
