// Opening the preview: the time from making the window to its first painted
// page, for a document of 10 and of 10 000 pages, beside the floor of
// drawing that one page alone into an image of the same size. The preview
// draws only the page it shows, so the ratio must not grow with the pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "report/qt/PageRenderer.h"
#include "report/qt/QtReportServices.h"
#include "report/ui/PreviewPageView.h"
#include "report/ui/ReportPreviewForm.h"

namespace {

using namespace quillo;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_report_ui";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  InstallQtReportServices();
}

// A waybill page: twelve lines of text, some framed, and a barcode's bars.
TPreparedPage WaybillPage(int number) {
  TPreparedPage page;
  page.width = 100;
  page.height = 180;
  for (int i = 0; i < 12; ++i) {
    TPreparedItem item;
    item.x = 4;
    item.y = 4 + 10.0 * i;
    item.w = 92;
    item.h = 8;
    item.lines = {"收件人 张三 13800138000 上海市浦东新区世纪大道 " + std::to_string(number * 100 + i)};
    item.lineHeight = 4.5;
    item.font.size = 10;
    if (i % 3 == 0) item.frame = {true, true, true, true, 0.3, kBlack};
    page.items.push_back(item);
  }
  return page;
}

TPreparedReport Document(int pages) {
  TPreparedReport report;
  for (int i = 0; i < pages; ++i) report.Pages().push_back(WaybillPage(i));
  return report;
}

void BM_PreviewFirstPaintedPage(benchmark::State& state) {
  EnsureApp();
  const TPreparedReport document = Document(int(state.range(0)));
  TReportPreview preview{"运单", document, {}};
  for (auto _ : state) {
    TReportPreviewForm form(preview);
    form.show();
    form.View().widget()->grab();  // the first paint of the page area
    benchmark::DoNotOptimize(form.View().PagesRendered());
  }
  state.counters["pages"] = double(state.range(0));
}

// The floor: that one page drawn by a fresh renderer into an image of the
// size the preview shows it at (whole page in a 900 x 700 window).
void BM_RenderThatPageAlone(benchmark::State& state) {
  EnsureApp();
  const TPreparedReport document = Document(1);
  const TPreparedPage& page = document.Pages()[0];
  double scale;
  {
    TReportPreview preview{"运单", document, {}};
    TReportPreviewForm form(preview);
    form.show();
    scale = form.View().CurrentScale();
  }
  for (auto _ : state) {
    QImage image(int(page.width * scale), int(page.height * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PageRenderer renderer;
    renderer.Draw(painter, scale * 25.4, document, page);
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
}

}  // namespace

BENCHMARK(BM_PreviewFirstPaintedPage)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderThatPageAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
