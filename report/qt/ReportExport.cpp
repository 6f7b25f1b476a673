/*
 * Holds the fixed table of export filters, a process-wide opener for exported files and the naming
 * rule for per-page files. The table is built on first use and handed out by reference, so
 * pointers returned by FindExportFilter stay valid for the program's lifetime. The image filters
 * wrap ExportImages with their format string.
 */
#include "report/qt/ReportExport.h"

#include <filesystem>

namespace quillo {
namespace {

std::function<void(const std::string&)>& Opener() {
  // Empty until SetExportOpener installs one, and OpenExportedFile checks it first, so with no
  // opener a call does nothing.
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

const std::vector<TReportExportFilter>& ReportExportFilters() {
  static const std::vector<TReportExportFilter> filters = {
      {"RMPDF", "PDF 文件 (*.pdf)", ".pdf", ExportPdf},
      {"RMPNG", "PNG 图片 (*.png)", ".png",
       [](const TPreparedReport& r, const std::string& f, const TExportOptions& o) { ExportImages(r, f, "png", o); }},
      {"RMBMP", "BMP 图片 (*.bmp)", ".bmp",
       [](const TPreparedReport& r, const std::string& f, const TExportOptions& o) { ExportImages(r, f, "bmp", o); }},
      {"RMJPEG", "JPEG 图片 (*.jpg)", ".jpg",
       [](const TPreparedReport& r, const std::string& f, const TExportOptions& o) { ExportImages(r, f, "jpg", o); }},
      {"RMHTM", "HTML 网页 (*.htm)", ".htm", ExportHtml},
      {"RMXLS", "Excel 工作簿 (*.xlsx)", ".xlsx", ExportXlsx},
  };
  return filters;
}

const TReportExportFilter* FindExportFilter(const std::string& name) {
  for (const TReportExportFilter& f : ReportExportFilters())
    if (f.name == name) return &f;
  return nullptr;
}

void SetExportOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

void OpenExportedFile(const std::string& fileName) {
  if (Opener()) Opener()(fileName);
}

std::string ExportPageFileName(const std::string& fileName, size_t index) {
  if (index == 0) return fileName;
  const std::filesystem::path path(fileName);
  // The suffix is index + 1 between the stem and the extension: "out/report.png" at index 2 gives
  // "out/report_3.png".
  std::filesystem::path numbered = path.parent_path() /
                                   (path.stem().string() + "_" + std::to_string(index + 1) + path.extension().string());
  return numbered.string();
}

}  // namespace quillo
