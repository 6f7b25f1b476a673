/*
 * Implements the printing path shared by all reports. PrintPreparedReport builds job settings from
 * the saved settings and the printer, may run the print dialog and store what it changed, turns
 * the page range into indices with PagesInRange, and hands them to PrintPages. PrintPages orders
 * the pages by copy or by page, depending on collate, and drives the target through BeginDoc, each
 * page's Begin, Draw and End, then EndDoc. It fires OnEndPrintPage with printingCopy_ set. The
 * preview's print button calls back into PrintPreparedReport.
 */
#include "report/ReportBase.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ports/Printers.h"

namespace quillo {
namespace {

// A number at the start of text; false when there is none.
bool Number(std::string_view text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // A part with no digits, or with more than six, is rejected; six digits keeps atoi within int.
  if (i == start || i - start > 6) return false;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  // substr(start) keeps any trailing spaces, which atoi stops at.
  value = std::atoi(std::string(text.substr(start)).c_str());
  return true;
}

}  // namespace

std::vector<int> PagesInRange(const std::string& range, int count) {
  std::vector<int> pages;
  // A blank or all-space range means every page.
  if (range.find_first_not_of(' ') == std::string::npos) {
    for (int i = 0; i < count; ++i) pages.push_back(i);
    return pages;
  }
  std::vector<bool> chosen(size_t(std::max(count, 0)), false);
  size_t start = 0;
  // The <= reads the part after the last comma, even an empty one; start = end + 1 then passes
  // size and ends the loop. "1-3,5" gives the parts "1-3" and "5".
  while (start <= range.size()) {
    size_t end = range.find(',', start);
    if (end == std::string::npos) end = range.size();
    const std::string_view part = std::string_view(range).substr(start, end - start);
    int from = 0, to = 0;
    if (const size_t dash = part.find('-'); dash != std::string_view::npos) {
      // If either half is no number, the whole part is dropped: from = to = 0 selects nothing
      // below.
      if (!Number(part.substr(0, dash), from) || !Number(part.substr(dash + 1), to)) from = to = 0;
    } else if (Number(part, from)) {
      to = from;
    }
    // The part is clamped to 1..count. With 5 pages, "4-9" chooses pages 4 and 5, and "3-1"
    // chooses none.
    for (int p = std::max(from, 1); p <= std::min(to, count); ++p) chosen[size_t(p - 1)] = true;
    start = end + 1;
  }
  // The result is ascending and lists each page once: "5,1-3,2" gives indices 0, 1, 2, 4.
  for (int i = 0; i < count; ++i)
    if (chosen[size_t(i)]) pages.push_back(i);
  return pages;
}

void TReportBase::SetReportName(const std::string& name) {
  reportName_ = name;
  LoadPrintSettings(name);
}

void TReportBase::LoadPrintSettings(const std::string& name) {
  settings_ = LoadReportSettings(name);
  if (!settings_.printer.empty()) SetPrinterName(settings_.printer);
}

std::string TReportBase::PrinterName() const {
  return printer_.empty() ? Printers().DefaultPrinter() : printer_;
}

void TReportBase::SetPrinterName(const std::string& name) {
  if (name.empty()) return;
  // A name that is not installed clears printer_, which PrinterName then reads as the default
  // printer.
  printer_ = PrinterInstalled(Printers(), name) ? name : std::string();
}

TPrintJobSettings TReportBase::JobSettings() const {
  TPrintJobSettings job;
  job.printerName = PrinterName();
  // With DefaultCopies 0 and saved copies 3 this gives 3; when both are 0 it gives 1.
  job.copies = DefaultCopies > 0 ? DefaultCopies : settings_.copies > 0 ? settings_.copies : 1;
  job.collate = settings_.collate;
  job.offsetLeft = settings_.offsetLeft;
  job.offsetTop = settings_.offsetTop;
  return job;
}

void TReportBase::RememberDialogChoice(const TPrintJobSettings& before, const TPrintJobSettings& after) {
  if (after.printerName != before.printerName) SetPrinterName(after.printerName);
  TReportSettings changed = settings_;
  // Printer and copies are stored only when the dialog changed them; collate and the offsets are
  // always taken from the dialog.
  if (after.printerName != before.printerName) changed.printer = after.printerName;
  if (after.copies != before.copies) changed.copies = after.copies;
  changed.collate = after.collate;
  changed.offsetLeft = after.offsetLeft;
  changed.offsetTop = after.offsetTop;
  // An unchanged result writes nothing.
  if (changed == settings_) return;
  settings_ = changed;
  SaveReportSettings(reportName_, settings_);
}

void TReportBase::ShowPreparedReport() {
  TReportPreview preview{reportName_, prepared_, [this] { return PrintPreparedReport(); }};
  PreviewPort().Show(preview);
}

bool TReportBase::PrintPreparedReport() {
  if (prepared_.Empty()) return false;
  TPrintJobSettings job = JobSettings();
  if (ShowPrintDialog) {
    const TPrintJobSettings before = job;
    if (!PrintDialogPort().Execute(job, int(prepared_.Pages().size()))) return false;
    // Copies are clamped to 1..999 before they are remembered and used.
    job.copies = std::clamp(job.copies, 1, 999);
    RememberDialogChoice(before, job);
  }
  const std::vector<int> pages = PagesInRange(job.pageRange, int(prepared_.Pages().size()));
  // A range that names no existing page prints nothing and returns false.
  if (pages.empty()) return false;
  PrintPages(job, pages);
  return true;
}

void TReportBase::PrintPages(const TPrintJobSettings& job, const std::vector<int>& pages) {
  std::unique_ptr<TPrintTarget> target = PrintTargetPort().CreateTarget();
  target->BeginDoc(reportName_, job);
  // Collated: the whole document per copy; otherwise every page's copies together.
  std::vector<std::pair<int, int>> order;  // page, copy
  // For pages {0,1} and 2 copies, collated order is 0/1, 1/1, 0/2, 1/2; uncollated order is 0/1,
  // 0/2, 1/1, 1/2.
  if (job.collate) {
    for (int copy = 1; copy <= job.copies; ++copy)
      for (int page : pages) order.emplace_back(page, copy);
  } else {
    for (int page : pages)
      for (int copy = 1; copy <= job.copies; ++copy) order.emplace_back(page, copy);
  }
  // Resets printingCopy_ to 0 on every exit, including exceptions, so PrintingCopy reads 0 outside
  // the handler.
  struct CopyReset {
    int& copy;
    ~CopyReset() { copy = 0; }
  } reset{printingCopy_};
  for (const auto& [index, copy] : order) {
    const TPreparedPage& page = prepared_.Pages()[size_t(index)];
    try {
      target->BeginPage(page);
      // Overlay pages are drawn without their background.
      target->DrawPage(prepared_, page, job.offsetLeft, job.offsetTop, !page.overlayPrint);
      target->EndPage();
    } catch (...) {
      // A failure while drawing aborts the job. A failure in OnEndPrintPage instead ends the job,
      // so the pages already handed over still print.
      target->AbortDoc();
      throw;
    }
    if (OnEndPrintPage) {
      printingCopy_ = copy;
      try {
        OnEndPrintPage(index);
      } catch (...) {
        target->EndDoc();
        throw;
      }
    }
  }
  target->EndDoc();
}

void TReportBase::ShowReport() {
  // Nothing is shown when preparation yields no pages.
  if (PrepareReport()) ShowPreparedReport();
}

bool TReportBase::PrintReport() { return PrepareReport() && PrintPreparedReport(); }

}  // namespace quillo
