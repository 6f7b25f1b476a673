// The report menu of a category, its items, the designer's save and the
// template list.
#include "core/datamodule/TableCloser.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/text/ScopeExit.h"
#include "integration/print/ReportPrintRoad.h"

namespace quillo {

// Rebuilds the view and edit submenus with one item per shown template of the category. Each item
// captures its caption by value, so later changes to ReportQ do not alter what a click loads. The
// closer closes ReportQ on exit, but its category filter stays for LoadMenuReport to extend.
void TReportPrintRoad::showmenu(const std::string& category) {
  TableCloser<TKelpTable> close(dm_.ReportQ);
  // The result is not checked here; the Active test below covers a lookup that opened nothing.
  OpenReportQ("replei=" + QuoteFilterText(category));
  TPrintMenuState& menu = Main().PrintMenu;
  menu.Nview.Items.clear();
  menu.Nedit.Items.clear();
  if (dm_.ReportQ.Active()) {
    for (dm_.ReportQ.First(); !dm_.ReportQ.Eof(); dm_.ReportQ.Next()) {
      if (!dm_.ReportQ.FieldByName("isshow").AsBoolean()) continue;
      const std::string caption = dm_.ReportQ.FieldByName("repname").AsString();
      menu.Nview.Items.emplace_back("", caption).OnClick = [this, caption] { showreport(caption); };
      menu.Nedit.Items.emplace_back("", caption).OnClick = [this, caption] { designreport(caption); };
    }
  }
  menu.Nsetup.OnClick = [this] { NsetupClick(); };
}

// Loads the named template of the current category into RMReport1. It returns false after showing
// missingMessage when no row matches. The inner block closes ReportQ before the report variables
// are loaded.
bool TReportPrintRoad::LoadMenuReport(const std::string& caption, const char* missingMessage) {
  {
    TableCloser<TKelpTable> close(dm_.ReportQ);
    // The menu's category filter is still in ReportQ (showmenu ran just before).
    if (!OpenReportQ(dm_.ReportQ.Filter() + " AND repname=" + QuoteFilterText(caption))) {
      dm_.ReportQ.Close();
      ShowMsg(missingMessage);
      return false;
    }
    RMReport1.Clear();
    RMReport1.SetReportName(caption);  // a load error names it
    RMReport1.LoadFromBlob(dm_.ReportQ.FieldByName("repnr").AsString());
  }
  // A null row: the variables are filled without any order row.
  LoadReportVar(RMReport1, nullptr, Program().RepVarType);
  return true;
}

void TReportPrintRoad::showreport(const std::string& caption) {
  if (!LoadMenuReport(caption, "该报表不存在,无法进行打印")) return;
  RMReport1.SetPrinterName(Main().PrintBBox.Text());
  // The print job is tied to the current order number before printing.
  dm_.PrintJobBH = Program().CurBH;
  PrintMenuReport(RMReport1, Main().OPCCB2.Checked(), Main().OPCCB1.Checked());
}

void TReportPrintRoad::designreport(const std::string& caption) {
  if (!LoadMenuReport(caption, "该报表不存在,无法进行编辑")) return;
  // The item statistics are linked only while the designer is open; the unlink runs even if
  // DesignReport throws.
  LinkItemStatistics();
  ScopeExit unlink([this] { RMHBSPQ.SetDataSet(nullptr); });
  RMReport1.DesignReport();
}

void TReportPrintRoad::NsetupClick() {
  if (ShowTemplateList) ShowTemplateList();
}

// Save-as is reported as saved without writing anything. An ordinary save reopens ReportQ with the
// filter LoadMenuReport left, which names the template. The designer's stream is then stored in
// that row's repnr.
void TReportPrintRoad::RMDesigner1SaveReport(TReport& /*report*/, std::string& /*reportName*/, bool saveAs,
                                             bool& saved) {
  if (saveAs) {
    saved = true;
    return;
  }
  TableCloser<TKelpTable> close(dm_.ReportQ);
  if (!OpenReportQ(dm_.ReportQ.Filter())) {
    dm_.ReportQ.Close();
    // Nothing was stored: the designer must not take the template as saved.
    saved = false;
    ShowMsg("未找到快递单模板，无法保存");
    return;
  }
  dm_.ReportQ.Edit();
  dm_.ReportQ.FieldByName("repnr").SetAsString(RMReport1.SaveToBlob());
  dm_.ReportQ.Post();
}

}  // namespace quillo
