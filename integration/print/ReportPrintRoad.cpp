// The single-report roads: a waybill from the main window or of one order
// row, a dispatch note of one row, and the default report of a category.
#include "integration/print/ReportPrintRoad.h"

#include "core/orderlist/HBTJ.h"
#include "core/windows/InputKDDH.h"
#include "core/datamodule/ReportVariables.h"
#include "core/state/OrderListLink.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kZtoCourier = "中通";
constexpr const char* kZtoMarkTitle = "正在获取中通大头笔...";

}  // namespace

// A waybill template is a report row with this name and an empty replei; dispatch notes carry
// "FHD" there instead.
std::string WaybillTemplateFilter(const std::string& templateName) {
  return "repname=" + QuoteFilterText(templateName) + " AND replei=''";
}

std::string DispatchNoteTemplateFilter(const std::string& templateName) {
  return "replei='FHD' AND repname=" + QuoteFilterText(templateName);
}

// RMFHDataSet starts on the order form's lines; PrintFHD switches it to FHDQ for a print and back
// afterwards.
TReportPrintRoad::TReportPrintRoad(TDataModule1& dm)
    : RMFHDataSet("RMFHDataSet", &dm.FHDataSet), RMTJMQ("RMTJMQ"), RMHBSPQ("RMHBSPQ"), dm_(dm) {
  // The designer can change an existing template only: creating, loading and editing variables are
  // barred.
  RMDesigner1.Restrictions = rmdrDontCreateReport | rmdrDontLoadReport | rmdrDontEditVariables;
  RMDesigner1.OnSaveReport = [this](TReport& report, std::string& name, bool saveAs, bool& saved) {
    RMDesigner1SaveReport(report, name, saveAs, saved);
  };
  RMReport1.OnEndPrintPage = [this](int page) { dm_.RMReport1EndPrintPage(page); };
  RMComp.OnEndPrintPage = [this](int page) {
    // The data module's handler gets the page together with the composite's report count and the
    // copy being printed.
    dm_.RMCompEndPrintPage(page, static_cast<int>(RMComp.Reports().size()), RMComp.PrintingCopy());
  };
}

TReportPrintRoad::~TReportPrintRoad() {
  // RMComp is cleared before the batch's order reports are freed, which is the state each road
  // leaves behind.
  RMComp.Clear();
  orderReports_.clear();
}

bool TReportPrintRoad::OpenReportQ(const std::string& filter) {
  // Both a failed open and an open without rows give false; callers close ReportQ through a
  // TableCloser.
  if (!dm_.OpenTable(dm_.ReportQ, dm_.DatabasePath(), "report", filter, "", true)) return false;
  dm_.ReportQ.First();
  return !dm_.ReportQ.IsEmpty();
}

bool TReportPrintRoad::LoadWaybillTemplate(const std::string& templateName) {
  // Cleared first so that a failed load leaves no courier from an earlier template for Electronic
  // and the ZTO checks to read.
  Program().CurKDGS.clear();
  TableCloser<TKelpTable> close(dm_.ReportQ);
  if (!OpenReportQ(WaybillTemplateFilter(templateName))) return false;
  RMReport1.SetReportName(templateName);  // a load error names it
  RMReport1.LoadFromBlob(dm_.ReportQ.FieldByName("repnr").AsString());
  // The template's bzname becomes the current courier; the electronic branch picks its service and
  // page from it.
  Program().CurKDGS = dm_.ReportQ.FieldByName("bzname").AsString();
  return true;
}

// A courier name that contains 电子 marks an electronic template.
bool TReportPrintRoad::Electronic() const { return Program().CurKDGS.find("电子") != std::string::npos; }

std::string TReportPrintRoad::FetchZtoMark(const std::string& address) {
  Progress().ShowProgress(kZtoMarkTitle, 1);
  // The progress window is hidden even when the lookup throws.
  ScopeExit hide([] { Progress().HideProgress(); });
  std::string mark;
  dm_.ZTO_GetMdd(address, mark);
  return mark;
}

void TReportPrintRoad::NumberWindowStep(bool box) {
  // A confirmation left by a job that was only previewed must not number this one.
  Program().InputKDDHOK = false;
  if (!box) return;
  TInputKDDHFormState form(dm_);
  ShowModal(form);
  // The flag holds whether this window was accepted; with the box unchecked it stays false.
  Program().InputKDDHOK = form.Accepted();
}

void TReportPrintRoad::WarnOfEmptySender() {
  const TMainFormState& m = Main();
  for (const TEditState* e : {&m.CNameEdit, &m.CDWEdit, &m.CAddressEdit, &m.CPhoneEdit, &m.CMobileEdit})
    if (!Trim(e->Text()).empty()) return;
  ShowMsg(kEmptySenderWarning);
}

void TReportPrintRoad::LinkItemStatistics() {
  THBTJFormState* statistics = dm_.Windows().HBTJForm;
  RMHBSPQ.SetDataSet(statistics ? &statistics->HBSPQ : nullptr);
}

void TReportPrintRoad::PrintOrPreview(TReportBase& report, bool dialogBox, bool directBox) {
  LinkItemStatistics();
  // RMHBSPQ is unlinked on every exit, so a later report reads no statistics rows.
  ScopeExit unlink([this] { RMHBSPQ.SetDataSet(nullptr); });
  // A checked dialog box turns the engine's print dialog off.
  report.ShowPrintDialog = !dialogBox;
  // If preparing fails, nothing is printed or previewed.
  if (!report.PrepareReport()) return;
  if (directBox)
    report.PrintPreparedReport();
  else
    report.ShowPreparedReport();
}

void TReportPrintRoad::LoadReportVar(TReport& report, const TDataSet* row, const std::string& letter) {
  TReportDictionary& d = report.Dictionary();
  // Each entry is either a category heading or a name and value for the report's dictionary.
  for (const TReportVariable& v : BuildReportVariables(Main(), Program(), row, letter, dm_.Windows().OrderList)) {
    if (v.isCategory)
      d.AddCategory(v.name);
    else
      d.SetVariable(v.name, v.value);
  }
}

bool TReportPrintRoad::LoadMyReport(const std::string& templateName, const std::string& action) {
  RMReport1.Clear();
  if (templateName.empty()) return false;
  if (!LoadWaybillTemplate(templateName)) return false;
  RMReport1.SetReportName(templateName);
  RMReport1.SetPrinterName(Main().PrintABox.Text());
  // The ZTO mark is fetched only when printing ("S") a ZTO template with its box checked; an empty
  // answer keeps the mark already in the edit.
  if (Program().CurKDGS == kZtoCourier && action == "S" && Main().ZTOCB.Checked()) {
    const std::string mark = FetchZtoMark(Main().AddressEdit.Text());
    if (!mark.empty()) Main().MDDEdit.SetText(mark);
  }
  LoadReportVar(RMReport1, nullptr, Program().RepVarType);
  // Set before printing, while the data module's end-of-page handlers run.
  dm_.PrintJobBH = Program().CurBH;
  if (action == "D") {
    RMReport1.DesignReport();
  } else if (action == "S") {
    // An electronic template never prints from the main window: the number flag is cleared and the
    // user is pointed to the order list, and true still ends the road.
    if (Electronic()) {
      Program().InputKDDHOK = false;
      ShowMsg("请从数据窗口中勾选本订单进行同步数据后打印");
      return true;
    }
    WarnOfEmptySender();
    NumberWindowStep(Main().PCCB7.Checked());
    PrintOrPreview(RMReport1, Main().PCCB3.Checked(), Main().PCCB2.Checked());
  }
  return true;
}

bool TReportPrintRoad::LoadMyReportDB(const std::string& templateName, TDataSet& row) {
  RMReport1.Clear();
  if (templateName.empty()) return false;
  if (!LoadWaybillTemplate(templateName)) return false;
  RMReport1.SetReportName(templateName);
  RMReport1.SetPrinterName(Main().PrintABox.Text());
  if (Program().CurKDGS == kZtoCourier && Main().ZTOCB.Checked()) {
    const std::string mark = FetchZtoMark(row.FieldByName("SAddress").AsString());
    if (!mark.empty()) {
      row.Edit();
      // The mark is posted into the row itself, so the variables loaded below print it.
      row.FieldByName("SMDD").SetAsString(mark);
      row.Post();
    }
  }
  WarnOfEmptySender();
  // A plain template leaves numbering to the number window. An electronic one first goes through
  // the branch; with no branch or a false result, the road ends with true and prints nothing.
  if (!Electronic()) {
    NumberWindowStep(Main().PCCB7.Checked());
  } else {
    Program().InputKDDHOK = false;
    if (!ElectronicBranch || !ElectronicBranch(row, false)) return true;
  }
  // The variables are loaded after the branch so they read the number and mark it stored in row.
  LoadReportVar(RMReport1, &row, Program().RepVarType);
  dm_.PrintJobBH = Program().CurBH;
  PrintOrPreview(RMReport1, Main().PCCB3.Checked(), Main().PCCB2.Checked());
  return true;
}

bool TReportPrintRoad::PrintFHD(const std::string& templateName, TDataSet& row) {
  RMReport1.Clear();
  if (templateName.empty()) return false;
  std::string repname;
  {
    // ReportQ closes when this block ends, once the template is loaded.
    TableCloser<TKelpTable> close(dm_.ReportQ);
    if (!OpenReportQ(DispatchNoteTemplateFilter(templateName))) return false;
    repname = dm_.ReportQ.FieldByName("repname").AsString();
    RMReport1.SetReportName(repname);  // a load error names it
    RMReport1.LoadFromBlob(dm_.ReportQ.FieldByName("repnr").AsString());
  }
  RMFHDataSet.SetDataSet(&dm_.FHDQ);
  // RMFHDataSet goes back to FHDataSet on every exit; closeLines is destroyed first, so FHDQ
  // closes before the switch back.
  ScopeExit rebind([this] { RMFHDataSet.SetDataSet(&dm_.FHDataSet); });
  TableCloser<TKelpTable> closeLines(dm_.FHDQ);
  RMReport1.SetReportName(repname);
  RMReport1.SetPrinterName(Main().PrintBBox.Text());
  LoadReportVar(RMReport1, &row, Program().RepVarType);
  // Only this order's lines are opened, in XH_Index order.
  dm_.OpenTable(dm_.FHDQ, dm_.DatabasePath(), "fhd", "BH=" + row.FieldByName("BH").AsString(), "XH_Index", true);
  dm_.PrintJobBH = Program().CurBH;
  PrintOrPreview(RMReport1, Main().OPCCB2.Checked(), Main().OPCCB1.Checked());
  return true;
}

void TReportPrintRoad::PrintBB(const std::string& category) {
  RMReport1.Clear();
  {
    TableCloser<TKelpTable> close(dm_.ReportQ);
    // The category's default report is a row that is shown and has bz 'Y'.
    if (!OpenReportQ("replei=" + QuoteFilterText(category) + " AND isshow AND bz='Y'")) {
      dm_.ReportQ.Close();
      ShowMsg("没有设置默认报表");
      return;
    }
    RMReport1.SetReportName(dm_.ReportQ.FieldByName("repname").AsString());
    RMReport1.LoadFromBlob(dm_.ReportQ.FieldByName("repnr").AsString());
    LoadReportVar(RMReport1, nullptr, Program().RepVarType);
    RMReport1.SetPrinterName(Main().PrintBBox.Text());
  }
  dm_.PrintJobBH = Program().CurBH;
  // Category reports go through PrintMenuReport so that RMTJMQ reads the order list's rows.
  PrintMenuReport(RMReport1, Main().OPCCB2.Checked(), Main().OPCCB1.Checked());
}

void TReportPrintRoad::PrintMenuReport(TReportBase& report, bool dialogBox, bool directBox) {
  TOrderListLink* list = dm_.Windows().OrderList;
  // With no order list window, RMTJMQ gets no data set and the report reads no order rows.
  RMTJMQ.SetDataSet(list ? list->TJMQ() : nullptr);
  ScopeExit unlink([this] { RMTJMQ.SetDataSet(nullptr); });
  PrintOrPreview(report, dialogBox, directBox);
}

}  // namespace quillo
