#pragma once
// The outside world of a print job, as ports: the print dialog, the printer
// (a target that takes pages), the preview window and the designer. The
// program installs their Qt implementations (report/qt/); tests install the
// scripted and recording fakes of ReportPortFakes.h.
#include <functional>
#include <memory>
#include <string>

#include "platform/ports/PortSlot.h"
#include "report/PreparedReport.h"
#include "report/ReportDictionary.h"
#include "report/ReportTemplate.h"

namespace quillo {

struct TPrintJobSettings {
  std::string printerName;
  int copies = 1;
  bool collate = true;
  std::string pageRange;  // "" all pages, else "1-3,5" (page numbers from 1)
  double offsetLeft = 0;  // mm, added to every position on the paper
  double offsetTop = 0;
  // Not empty: the job goes into this PDF file instead of to the printer
  // (chosen in the print dialog for this job only, never kept).
  std::string pdfFile;
  bool operator==(const TPrintJobSettings&) const = default;
};

class TPrintDialogPort {
 public:
  virtual ~TPrintDialogPort() = default;
  // Shows the dialog on settings; false on Cancel (settings then don't matter).
  virtual bool Execute(TPrintJobSettings& settings, int pageCount) = 0;
};

// One print job on one printer.
class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;
  virtual void BeginDoc(const std::string& title, const TPrintJobSettings& settings) = 0;
  virtual void BeginPage(const TPreparedPage& page) = 0;
  // printBackground is false for overlay pages (the form is already on the paper).
  virtual void DrawPage(const TPreparedReport& report, const TPreparedPage& page, double offsetLeft,
                        double offsetTop, bool printBackground) = 0;
  virtual void EndPage() = 0;
  // The pages handed over are printed.
  virtual void EndDoc() = 0;
  // Nothing more is printed of this job.
  virtual void AbortDoc() = 0;
};

class TPrintTargetPort {
 public:
  virtual ~TPrintTargetPort() = default;
  virtual std::unique_ptr<TPrintTarget> CreateTarget() = 0;
};

// What a preview shows: the pages, and a print button that prints them
// (through the dialog when the report asks for one, firing the page events).
struct TReportPreview {
  std::string title;
  const TPreparedReport& pages;
  std::function<bool()> print;
};

class TPreviewPort {
 public:
  virtual ~TPreviewPort() = default;
  // Returns when the preview window closes.
  virtual void Show(TReportPreview& preview) = 0;
};

// Designer restrictions, as the data module sets them.
enum TDesignerRestriction : unsigned {
  rmdrDontCreateReport = 1,
  rmdrDontLoadReport = 2,
  rmdrDontEditVariables = 4,
  rmdrDontSaveReport = 8,
};

// What the designer edits: a copy of the template, the variables it may
// insert, the prepared pages for its preview, and its save command.
struct TReportDesignSession {
  std::string reportName;
  TReportTemplate tmpl;
  const TReportDictionary& dictionary;
  const TPreparedReport& prepared;
  unsigned restrictions = 0;
  // Takes tmpl into the report and runs the designer's save event; returns
  // whether it counts as saved.
  std::function<bool(bool saveAs)> save;
};

class TDesignerPort {
 public:
  virtual ~TDesignerPort() = default;
  // Returns when the designer closes.
  virtual void Design(TReportDesignSession& session) = 0;
};

// Each port is installed on its own (InstallPort<TPrintDialogPort>, ...);
// using one that is not installed raises std::logic_error.
TPrintDialogPort& PrintDialogPort();
TPrintTargetPort& PrintTargetPort();
TPreviewPort& PreviewPort();
TDesignerPort& DesignerPort();

}  // namespace quillo
