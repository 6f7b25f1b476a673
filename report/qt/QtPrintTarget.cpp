/*
 * Sends prepared pages to a system printer or to a PDF file through QPrinter. BeginDoc picks the
 * target, and a PDF is written first to a ".part" file. BeginPage sets each page's layout, begins
 * the painter on the first page and calls newPage for later ones. DrawPage renders each page with
 * PageRenderer, adding the PDF top correction and label-printer dot grid, and records every page
 * size. EndDoc reads the temporary PDF back, rewrites its media boxes, writes it whole under its
 * name and removes the temporary file; Fail and the destructor abort the job instead.
 */
#include "report/qt/QtPrintTarget.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <filesystem>

#include "platform/files/AtomicFileWrite.h"
#include "report/ReportError.h"
#include "report/qt/PdfPageSizes.h"

namespace quillo {

QPageLayout PreparedPageLayout(const TPreparedPage& page) {
  const bool landscape = page.width > page.height;
  // QPageSize takes the portrait size, so a 297 × 210 mm page becomes 210 × 297 with landscape
  // orientation. ExactMatch keeps the size from being snapped to a standard paper.
  const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
  const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

QtPrintTarget::QtPrintTarget(std::string pdfFile) : pdfFile_(std::move(pdfFile)) {}

QtPrintTarget::~QtPrintTarget() {
  // An unfinished job is aborted so its printer and temporary file are released.
  if (printer_) AbortDoc();
}

void QtPrintTarget::Fail(const std::string& what) {
  // The job is aborted before the throw, so no printer or temporary file is left behind.
  AbortDoc();
  throw EReportError(what);
}

void QtPrintTarget::BeginDoc(const std::string& title, const TPrintJobSettings& settings) {
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // With full page, coordinates start at the paper's corner rather than the printable area,
  // matching the renderer's page origin.
  printer_->setFullPage(true);
  printer_->setDocName(QString::fromStdString(title));
  printer_->setCopyCount(1);  // the report loops its copies itself
  // A file given to the constructor overrides the one in the job settings.
  jobPdfFile_ = pdfFile_.empty() ? settings.pdfFile : pdfFile_;
  if (jobPdfFile_.empty()) {
    printer_->setOutputFormat(QPrinter::NativeFormat);
    if (!settings.printerName.empty()) printer_->setPrinterName(QString::fromStdString(settings.printerName));
    if (!printer_->isValid() || printer_->printerName().isEmpty()) {
      Fail(settings.printerName.empty() ? std::string("没有可用的打印机，请安装打印机或打印到 PDF 文件")
                                        : "打印机“" + settings.printerName + "”不可用");
    }
  } else {
    // The target file is only replaced in EndDoc, so a failed job leaves an existing file
    // untouched.
    tempFile_ = jobPdfFile_ + ".part";
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(tempFile_));
  }
  firstPage_ = true;
  pageSizes_.clear();
}

void QtPrintTarget::BeginPage(const TPreparedPage& page) {
  if (!printer_) throw EReportError("No print job is open");
  printer_->setPageLayout(PreparedPageLayout(page));
  // The layout is set before the painter begins, so the first page already has its own size.
  if (firstPage_) {
    if (!painter_.begin(printer_.get())) {
      Fail(jobPdfFile_.empty() ? "无法在打印机“" + printer_->printerName().toStdString() + "”上开始打印"
                               : "无法写入文件“" + jobPdfFile_ + "”");
    }
    firstPage_ = false;
  } else if (!printer_->newPage()) {
    Fail(jobPdfFile_.empty() ? "打印机“" + printer_->printerName().toStdString() + "”拒绝了新的一页"
                             : "无法写入文件“" + jobPdfFile_ + "”");
  }
}

void QtPrintTarget::DrawPage(const TPreparedReport& report, const TPreparedPage& page, double offsetLeft,
                             double offsetTop, bool printBackground) {
  // The PDF engine flips its pages at whole points; a printer's paper has its own size.
  const double correction = tempFile_.empty() ? 0 : PdfTopCorrection(page);
  // A PDF lays its barcode modules on the label printer's dots; a printer on its own.
  const double dotDpi = tempFile_.empty() ? 0 : kDefaultPdfDotDpi;
  renderer_.Draw(painter_, printer_->resolution(), report, page,
                 {offsetLeft, offsetTop + correction, printBackground, dotDpi});
  // Sizes are kept in page order to match the media boxes rewritten in EndDoc.
  pageSizes_.emplace_back(page.width, page.height);
}

void QtPrintTarget::EndPage() {}

void QtPrintTarget::EndDoc() {
  if (!printer_) return;
  // A painter that never began counts as ended.
  const bool ended = !painter_.isActive() || painter_.end();
  const std::string printerName = printer_->printerName().toStdString();
  printer_.reset();
  if (!tempFile_.empty()) {
    // The finished file with its exact page sizes, written whole under its name.
    std::string bytes;
    const bool read = ended && ReadWholeFile(tempFile_, bytes);
    std::error_code ec;
    std::filesystem::remove(tempFile_, ec);
    tempFile_.clear();
    // With nothing read and no pages drawn, there is no document to write, so it returns quietly.
    // A failed read after pages were drawn throws below.
    if (!read && pageSizes_.empty()) return;
    QByteArray pdf = QByteArray::fromStdString(bytes);
    SetExactMediaBoxes(pdf, pageSizes_);
    if (!read || !WriteFileAtomically(jobPdfFile_, std::string_view(pdf.constData(), size_t(pdf.size()))))
      throw EReportError("无法写入文件“" + jobPdfFile_ + "”");
  } else if (!ended) {
    throw EReportError("打印机“" + printerName + "”未能完成打印任务");
  }
}

void QtPrintTarget::AbortDoc() {
  if (!printer_) return;
  // The job is aborted before the painter ends, so no finished page is sent out.
  printer_->abort();
  if (painter_.isActive()) painter_.end();
  printer_.reset();
  if (!tempFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(tempFile_, ec);
    tempFile_.clear();
  }
}

}  // namespace quillo
