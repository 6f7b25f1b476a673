#pragma once
// What a single report and a composite report share: the name that keys the
// print settings, the printer, the print dialog switch, copies, the overlay
// flag, the prepared pages, and printing or previewing them through the
// ports. After each page handed to the printer, OnEndPrintPage fires with the
// page's number in the document (from 0); PrintingCopy() tells which copy is
// printing. An exception from the handler stops further pages, ends the job
// (the pages handed over are printed) and goes on up. Preparing and the
// preview fire nothing; printing from the preview does.
#include <functional>
#include <string>

#include "report/PreparedReport.h"
#include "report/PrintPorts.h"
#include "report/ReportSettings.h"

namespace quillo {

class TReportBase {
 public:
  virtual ~TReportBase() = default;

  const std::string& ReportName() const { return reportName_; }
  // Names the report and loads the settings saved under that name; a saved
  // printer that is no longer installed gives way to the default printer.
  void SetReportName(const std::string& name);
  // Loads the settings saved under name without renaming the report.
  void LoadPrintSettings(const std::string& name);
  const TReportSettings& Settings() const { return settings_; }

  // The printer jobs go to: the one chosen, else the default printer.
  std::string PrinterName() const;
  // An empty name keeps the printer; a name not installed chooses the default.
  void SetPrinterName(const std::string& name);

  bool ShowPrintDialog = true;
  // Copies when no dialog changes them; 0 takes the saved copies, or 1.
  int DefaultCopies = 0;

  bool OverlayPrint() const { return overlayPrint_; }
  virtual void SetOverlayPrint(bool value) { overlayPrint_ = value; }

  TPreparedReport& PreparedPages() { return prepared_; }
  const TPreparedReport& PreparedPages() const { return prepared_; }

  // Lays the report out into PreparedPages(); false when there is nothing to lay out.
  virtual bool PrepareReport() = 0;
  // The preview; returns after it closes.
  void ShowPreparedReport();
  // Prints the prepared pages; false when the dialog was cancelled or no page printed.
  bool PrintPreparedReport();
  void ShowReport();
  bool PrintReport();

  // During OnEndPrintPage: the copy being printed, from 1; 0 otherwise.
  int PrintingCopy() const { return printingCopy_; }
  std::function<void(int pageNo)> OnEndPrintPage;

 protected:
  TPreparedReport prepared_;
  bool overlayPrint_ = false;

 private:
  TPrintJobSettings JobSettings() const;
  void RememberDialogChoice(const TPrintJobSettings& before, const TPrintJobSettings& after);
  void PrintPages(const TPrintJobSettings& job, const std::vector<int>& pages);

  std::string reportName_;
  std::string printer_;  // empty: the default printer
  TReportSettings settings_;
  int printingCopy_ = 0;
};

// Page numbers (from 0) of a range text such as "1-3,5" over count pages;
// an empty text gives every page, parts that are no page numbers are ignored.
std::vector<int> PagesInRange(const std::string& range, int count);

}  // namespace quillo
