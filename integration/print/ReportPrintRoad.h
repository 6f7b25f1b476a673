#pragma once
// The printing road over the report engine: loads the templates of table
// `report` into the data module's report components, defines their
// variables, asks for the first waybill number, and prints, previews or
// designs. The after-print marking runs in the data module's end-of-page
// handlers, which the reports here call.
//
// Every road leaves the same state behind whichever way it ends: the order
// reports of a batch freed, RMComp cleared, RMFHDataSet bound to the order
// form's lines again, the tables closed. Errors go on to the caller (the
// handler guard shows them).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/datamodule/PrintRoad.h"
#include "report/CompositeReport.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"

namespace quillo {

class TInputKDDHFormState;

class TReportPrintRoad : public TPrintRoad {
 public:
  explicit TReportPrintRoad(TDataModule1& dm);
  ~TReportPrintRoad() override;

  bool LoadMyReport(const std::string& templateName, const std::string& action) override;
  bool LoadMyReportDB(const std::string& templateName, TDataSet& row) override;
  bool LoadMyReportALLDB(const std::string& templateName, const std::string& filter,
                         const std::string& indexName) override;
  bool PrintFHD(const std::string& templateName, TDataSet& row) override;
  bool PrintALLFHD(const std::string& templateName, const std::string& filter, const std::string& indexName) override;
  void PrintBB(const std::string& category) override;
  void showmenu(const std::string& category) override;
  void showreport(const std::string& caption) override;
  void designreport(const std::string& caption) override;
  void NsetupClick() override;

  // The variables of letter on report, from row or (null) the order form.
  void LoadReportVar(TReport& report, const TDataSet* row, const std::string& letter);
  // The designer's save event: "save as" stores nothing; "save" stores
  // RMReport1's template into the row ReportQ's filter names.
  void RMDesigner1SaveReport(TReport& report, std::string& reportName, bool saveAs, bool& saved);

  // The electronic-waybill branch: sends the print rows (one row, or
  // TempPrintQ for a batch, which it may reopen on the accepted rows) to the
  // courier service; false ends the road without printing. Unset: nothing
  // is printed from an electronic template.
  std::function<bool(TDataSet& rows, bool batch)> ElectronicBranch;
  // The template list window ("报表配置"). Unset: nothing opens.
  std::function<void()> ShowTemplateList;

  TReport RMReport1;
  TCompositeReport RMComp;
  TReportDesigner RMDesigner1;
  TReportDataSet RMFHDataSet;  // the dispatch note's lines: FHDataSet, FHDQ while a road prints from rows
  TReportDataSet RMTJMQ;       // the order statistics' rows: the order list points it at its FHMQ
  TReportDataSet RMHBSPQ;      // the item statistics' rows: the open statistics window's HBSPQ while a report runs

 private:
  TProgramState& Program() const { return dm_.Program(); }
  TMainFormState& Main() const { return dm_.MainForm(); }
  // Opens ReportQ on `report` with filter; true when it has a row (ReportQ stays open).
  bool OpenReportQ(const std::string& filter);
  // Loads the template named in a waybill filter into RMReport1; CurKDGS := its courier.
  bool LoadWaybillTemplate(const std::string& templateName);
  bool Electronic() const;
  // A report of the menu's category into RMReport1 with its variables;
  // false (and the message shown) when it is gone.
  bool LoadMenuReport(const std::string& caption, const char* missingMessage);
  // The ZTO destination mark of an address, with the progress window.
  std::string FetchZtoMark(const std::string& address);
  // The number window when box is checked; a road that shows none numbers nothing.
  void NumberWindowStep(bool box);
  // Says once, before a waybill job, that the sender block is empty.
  void WarnOfEmptySender();
  void PrintOrPreview(TReportBase& report, bool dialogBox, bool directBox);
  // Points RMHBSPQ at the open statistics window's result (none: no rows).
  void LinkItemStatistics();
  // A menu report printed: RMTJMQ reads the open order list's rows while it
  // is prepared, and nothing once it is done.
  void PrintMenuReport(TReportBase& report, bool dialogBox, bool directBox);

  TDataModule1& dm_;
  std::vector<std::unique_ptr<TReport>> orderReports_;
};

// The waybills of a job would carry no sender: the sender page has none.
inline constexpr const char* kEmptySenderWarning =
    "寄件人信息为空，快递单上的寄件人一栏将是空白。请在“寄件方信息”页填写寄件人并设为默认寄件人。";

std::string WaybillTemplateFilter(const std::string& templateName);
std::string DispatchNoteTemplateFilter(const std::string& templateName);

}  // namespace quillo
