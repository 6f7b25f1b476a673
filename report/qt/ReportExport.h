#pragma once
// The export filters the preview offers: each with its component name, the
// caption of the file dialog's filter, the file extension and the function
// that writes a prepared report to a file name chosen by the caller. Files
// of several pages are numbered after the first (ExportPageFileName). Every
// file is written whole or not at all. Errors raise EReportError.
#include <functional>
#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace quillo {

struct TExportOptions {
  double imageDpi = 300;         // PNG, BMP and JPEG pages
  double pdfDotDpi = 203;        // PDF: the printer's dots its barcode modules are laid on
  int jpegQuality = 90;          // JPEG pages and the pictures of HTML pages
  bool showAfterExport = true;   // Excel: open the file when written
};

struct TReportExportFilter {
  std::string name;       // "RMJPEG", "RMXLS", ...
  std::string caption;    // shown in the preview's export list
  std::string extension;  // with its dot, ".xlsx"
  std::function<void(const TPreparedReport&, const std::string& fileName, const TExportOptions&)> run;
};

const std::vector<TReportExportFilter>& ReportExportFilters();
// nullptr when no filter has that name.
const TReportExportFilter* FindExportFilter(const std::string& name);

// Opens an exported file with the desktop's handler; the program installs it.
// Without one, "show after export" does nothing.
void SetExportOpener(std::function<void(const std::string& fileName)> opener);
void OpenExportedFile(const std::string& fileName);

// The file of page index (from 0): the name itself for the first page,
// name_2.ext, name_3.ext ... for the others.
std::string ExportPageFileName(const std::string& fileName, size_t index);

void ExportPdf(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options = {});
// format: "png", "bmp" or "jpg"; one file per page at options.imageDpi.
void ExportImages(const TPreparedReport& report, const std::string& fileName, const char* format,
                  const TExportOptions& options = {});
void ExportHtml(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options = {});
void ExportXlsx(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options = {});

}  // namespace quillo
