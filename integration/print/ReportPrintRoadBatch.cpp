// The batch roads: the ticked orders' waybills as one composite job, and
// their dispatch notes prepared one order at a time and joined from files.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/datamodule/TableCloser.h"
#include "core/text/qmvfun.h"
#include "integration/print/ReportPrintRoad.h"
#include "integration/print/UnprintedOrders.h"
#include "platform/ports/ProgressPort.h"
#include "platform/files/RunTemporaryFiles.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

// Builds one composite job in RMComp from the ticked orders: each order gets its own TReport
// loaded from the same template bytes and filled with that row's variables. It returns false only
// for an empty template name or a template that OpenReportQ cannot find. Every other outcome
// returns true, including no selection, an electronic branch that declines, or nothing left to
// print.
bool TReportPrintRoad::LoadMyReportALLDB(const std::string& templateName, const std::string& filter,
                                         const std::string& indexName) {
  if (templateName.empty()) return false;
  TKelpTable& rows = dm_.TempPrintQ;
  TableCloser<TKelpTable> closeRows(rows);
  TableCloser<TKelpTable> closeTemplates(dm_.ReportQ);
  // RMComp is cleared before orderReports_ because RMComp holds only raw pointers to the reports
  // the vector owns. This runs on every exit, so the composite never outlives the call.
  ScopeExit freeJob([this] {
    RMComp.Clear();
    orderReports_.clear();
  });
  dm_.OpenTable(rows, dm_.DatabasePath(), "fhm", filter, indexName, true);
  if (rows.Active()) rows.First();
  // An empty or unopened selection is not an error: the seller is told to pick orders, and the
  // call still reports success.
  if (!rows.Active() || rows.IsEmpty()) {
    rows.Close();
    ShowMsg("请选择需要打印的订单");
    return true;
  }
  // Cleared first, so a template lookup that fails leaves no courier name from an earlier print.
  Program().CurKDGS.clear();
  if (!OpenReportQ(WaybillTemplateFilter(templateName))) return false;
  Program().CurKDGS = dm_.ReportQ.FieldByName("bzname").AsString();

  TOrderListLink* list = dm_.Windows().OrderList;
  // For each row, the courier's mark is looked up from the address and written into the order
  // list's row with the same BH. TempPrintQ itself is never edited. Rows with an empty mark, or
  // with no active list dataset to locate in, are passed over.
  if (Program().CurKDGS == "中通" && Main().ZTOCB.Checked()) {
    Progress().ShowProgress("正在获取中通大头笔...", rows.RecordCount());
    ScopeExit hide([] { Progress().HideProgress(); });
    int position = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      std::string mark;
      dm_.ZTO_GetMdd(rows.FieldByName("SAddress").AsString(), mark);
      TDataSet* listRows = list ? list->FHMQ() : nullptr;
      if (!mark.empty() && listRows && listRows->Active() &&
          listRows->Locate("BH", Variant(rows.FieldByName("BH").AsInteger()), 0)) {
        listRows->Edit();
        listRows->FieldByName("SMDD").SetAsString(mark);
        listRows->Post();
      }
      Progress().UpdateProgress(++position);
    }
  }
  WarnOfEmptySender();
  // Orders past the end of the number range would print without a number:
  // they are left out, and the seller is told which.
  std::vector<int32_t> pastRange;
  // Numbered waybills advance the number window and collect the orders past the range. Electronic
  // waybills reset InputKDDHOK and hand the rows to ElectronicBranch; an unset branch, a refusal
  // or a closed table ends the print.
  if (!Electronic()) {
    NumberWindowStep(Main().PCCB7_1.Checked());
    pastRange = dm_.BatchRowsPastNumberRange();
  } else {
    Program().InputKDDHOK = false;
    if (!ElectronicBranch || !ElectronicBranch(rows, true)) return true;
    if (!rows.Active()) return true;
  }

  // Refilled from scratch even though the job is expected to start empty.
  RMComp.Clear();
  orderReports_.clear();
  // The template is read once; every order's report loads from these same bytes.
  const std::string bytes = dm_.ReportQ.FieldByName("repnr").AsString();
  std::vector<std::string> leftOut;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // An order in pastRange gets no report and is only named in the message. Example: with 5 rows
    // and 2 past the range, 3 reports are built and 2 names are listed.
    if (std::find(pastRange.begin(), pastRange.end(), rows.FieldByName("BH").AsInteger()) != pastRange.end()) {
      leftOut.push_back(OrderForMessage(rows));
      continue;
    }
    auto report = std::make_unique<TReport>();
    report->SetReportName(templateName);
    report->LoadFromBlob(bytes);
    LoadReportVar(*report, &rows, Program().RepVarType);
    RMComp.AddReport(report.get());
    orderReports_.push_back(std::move(report));
  }
  dm_.ReportQ.Close();
  // When every order was left out, nothing is printed and the return comes before the printer
  // settings.
  if (orderReports_.empty()) return true;
  if (!leftOut.empty()) {
    // Example: 3 reports and 2 left out gives "运单号号段只够前3个订单使用，以下2个订单…", followed by the two names
    // one per line.
    ShowMsg(UnprintedOrdersMessage("运单号号段只够前" + std::to_string(orderReports_.size()) + "个订单使用，以下" +
                                       std::to_string(leftOut.size()) +
                                       "个订单没有运单号，不打印（请设置新的号段后再打印）：",
                                   leftOut));
  }
  RMComp.SetReportName(templateName);
  RMComp.SetPrinterName(Main().PrintABox.Text());
  // The overlay setting comes from the first report; all of them were loaded from the same blob.
  RMComp.SetOverlayPrint(orderReports_.front()->OverlayPrint());
  RMComp.LoadPrintSettings(templateName);
  PrintOrPreview(RMComp, Main().PCCB3_1.Checked(), Main().PCCB2_1.Checked());

  // The marks show in the list once it reads its rows again.
  if (list && Main().PCCB9.Checked()) list->ReopenFHMQ();
  return true;
}

// Prepares each selected order's dispatch note on its own, with its lines from table fhd filtered
// by BH and sorted by XH_Index. Each prepared note is saved as "<BH>.rmp" in the temp folder, then
// the files are appended into RMReport1 and printed or previewed. It returns false only for an
// empty name or a missing template.
bool TReportPrintRoad::PrintALLFHD(const std::string& templateName, const std::string& filter,
                                   const std::string& indexName) {
  if (templateName.empty()) return false;
  TKelpTable& rows = dm_.TempPrintQ;
  TableCloser<TKelpTable> closeRows(rows);
  TableCloser<TKelpTable> closeTemplates(dm_.ReportQ);
  TableCloser<TKelpTable> closeLines(dm_.FHDQ);
  dm_.OpenTable(rows, dm_.DatabasePath(), "fhm", filter, indexName, true);
  if (rows.Active()) rows.First();
  if (!rows.Active() || rows.IsEmpty()) {
    rows.Close();
    ShowMsg("请选择需要打印的条目");
    return true;
  }
  if (!OpenReportQ(DispatchNoteTemplateFilter(templateName))) return false;

  // The report reads its detail rows from FHDQ while notes are prepared; the binding goes back to
  // FHDataSet on every exit.
  RMFHDataSet.SetDataSet(&dm_.FHDQ);
  ScopeExit rebind([this] { RMFHDataSet.SetDataSet(&dm_.FHDataSet); });
  const std::string repname = dm_.ReportQ.FieldByName("repname").AsString();
  RMReport1.SetReportName(repname);  // a load error names it
  RMReport1.LoadFromBlob(dm_.ReportQ.FieldByName("repnr").AsString());

  const std::string tempDir = GetTempDir();
  // Throws before any note is prepared, so no half-written set of files is left.
  if (tempDir.empty()) throw std::runtime_error("没有可用的临时文件夹,无法准备发货单");
  std::vector<std::string> files;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string bh = rows.FieldByName("BH").AsString();
    // Closed before reopening so each order's own BH filter takes effect.
    dm_.FHDQ.Close();
    dm_.OpenTable(dm_.FHDQ, dm_.DatabasePath(), "fhd", "BH=" + bh, "XH_Index", true);
    LoadReportVar(RMReport1, &rows, Program().RepVarType);
    RMReport1.SetReportName(repname);
    RMReport1.PrepareReport();
    files.push_back(tempDir + "/" + bh + ".rmp");
    // Noted as a run temporary file before the save, so it is recorded even if saving throws.
    NoteRunTemporaryFile(files.back());
    RMReport1.SavePreparedReport(files.back());
    dm_.FHDQ.Close();
  }
  dm_.ReportQ.Close();
  rows.Close();

  // Cleared so the joined job holds only the appended prepared notes, not the last order's
  // template state.
  RMReport1.Clear();
  RMReport1.SetReportName(repname);
  for (const std::string& file : files)
    if (std::filesystem::exists(file)) RMReport1.AppendPreparedReport(file);
  // OPCCB2 checked suppresses the print dialog; OPCCB1 checked prints directly instead of opening
  // the preview.
  RMReport1.ShowPrintDialog = !Main().OPCCB2.Checked();
  RMReport1.SetPrinterName(Main().PrintBBox.Text());
  if (Main().OPCCB1.Checked())
    RMReport1.PrintPreparedReport();
  else
    RMReport1.ShowPreparedReport();
  return true;
}

}  // namespace quillo
