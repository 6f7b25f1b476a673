#pragma once
// The printer as a print target: QPrinter at high resolution on the full
// page, the printer chosen by name, each page's own size as a custom page
// size in mm with its orientation, the report's name as the document name.
// The same target writes a PDF file instead (QPrinter's PDF output): the
// real print path, used by tests and for "print to file". The file appears
// only when the job ends; an aborted job leaves no file.
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "report/PrintPorts.h"
#include "report/qt/PageRenderer.h"

namespace quillo {

class QtPrintTarget : public TPrintTarget {
 public:
  // pdfFile empty: the printer named by the job's settings, or the PDF file
  // they name. Failures raise EReportError with a Chinese message naming
  // the printer or the file.
  explicit QtPrintTarget(std::string pdfFile = {});
  ~QtPrintTarget() override;

  void BeginDoc(const std::string& title, const TPrintJobSettings& settings) override;
  void BeginPage(const TPreparedPage& page) override;
  void DrawPage(const TPreparedReport& report, const TPreparedPage& page, double offsetLeft, double offsetTop,
                bool printBackground) override;
  void EndPage() override;
  void EndDoc() override;
  void AbortDoc() override;

 private:
  void Fail(const std::string& what);

  std::string pdfFile_;
  std::string jobPdfFile_;  // the PDF file of the open job, if it writes one
  std::string tempFile_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  PageRenderer renderer_;
  bool firstPage_ = true;
  std::vector<std::pair<double, double>> pageSizes_;  // mm, of the PDF's pages
};

class QtPrintTargetPort : public TPrintTargetPort {
 public:
  // pdfFile empty: real printers; otherwise every job writes that PDF file.
  explicit QtPrintTargetPort(std::string pdfFile = {}) : pdfFile_(std::move(pdfFile)) {}
  void SetPdfFile(std::string pdfFile) { pdfFile_ = std::move(pdfFile); }
  std::unique_ptr<TPrintTarget> CreateTarget() override { return std::make_unique<QtPrintTarget>(pdfFile_); }

 private:
  std::string pdfFile_;
};

// The page layout of a prepared page: its size as a custom page size in mm,
// landscape when wider than high, no margins.
QPageLayout PreparedPageLayout(const TPreparedPage& page);

}  // namespace quillo
