// The PDF export (vector text and bars, each page its own size) and the
// image exports (one PNG, BMP or JPEG file per page).
#include <QBuffer>
#include <QPdfWriter>
#include <filesystem>

#include "report/ReportError.h"
#include "report/qt/ExportFiles.h"
#include "report/qt/PdfPageSizes.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/ReportExport.h"

namespace quillo {
namespace {

// The PDF is built in memory so that, once it is finished, SetExactMediaBoxes can patch each page
// to the size recorded in sizes. The inner scope ends the painter and destroys the writer,
// completing the bytes before that patch.
QByteArray RenderPdf(const TPreparedReport& report, const std::string& title, double dotDpi) {
  QByteArray bytes;
  std::vector<std::pair<double, double>> sizes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setCreator("Quillo");
    writer.setTitle(QString::fromStdString(title));
    PageRenderer renderer;
    QPainter painter;
    for (size_t i = 0; i < report.Pages().size(); ++i) {
      const TPreparedPage& page = report.Pages()[i];
      // The layout is set before begin on the first page and before newPage on later ones, so
      // every page takes its own size and orientation.
      writer.setPageLayout(PreparedPageLayout(page));
      if (i == 0) {
        if (!painter.begin(&writer)) throw EReportError("Cannot start the PDF document");
      } else {
        writer.newPage();
      }
      renderer.Draw(painter, writer.resolution(), report, page, {0, PdfTopCorrection(page), true, dotDpi});
      sizes.emplace_back(page.width, page.height);
    }
    if (painter.isActive()) painter.end();
  }
  SetExactMediaBoxes(bytes, sizes);
  return bytes;
}

}  // namespace

void ExportPdf(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options) {
  if (report.Empty()) throw EReportError("Nothing to export");
  // The document title is the file name without folder or extension.
  WriteExportFile(fileName, RenderPdf(report, std::filesystem::path(fileName).stem().string(), options.pdfDotDpi));
}

void ExportImages(const TPreparedReport& report, const std::string& fileName, const char* format,
                  const TExportOptions& options) {
  if (report.Empty()) throw EReportError("Nothing to export");
  // Only JPEG uses the quality option; the other formats pass -1 and get Qt's default.
  const bool jpeg = std::string_view(format) == "jpg";
  PageRenderer renderer;
  for (size_t i = 0; i < report.Pages().size(); ++i) {
    const QImage image = RenderPageImage(renderer, report, report.Pages()[i], options.imageDpi);
    // Each page is rendered, encoded and written before the next, so only one page image is held
    // at a time.
    WriteExportFile(ExportPageFileName(fileName, i), EncodeImage(image, format, jpeg ? options.jpegQuality : -1));
  }
}

}  // namespace quillo
