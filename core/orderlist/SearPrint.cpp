// The order list's printing: waybills and dispatch notes of the current row
// or of the ticked rows, both at once on two printers, and the statistics
// reports over the listed orders. The printing road does the work; the list
// sets what the report variables and the after-print marking read first.
#include "core/datamodule/DataM.h"
#include "core/datamodule/PrintRoad.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/state/MainFormState.h"
#include "core/text/qmvfun.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kNoReceiver =
    "不存在收件人姓名或地址,请检查收件人信息是否完整,您也可以从系统设置中将检测项去掉";
constexpr const char* kPrintedAgain = "该订单已经打印,是否继续打印?";
constexpr const char* kEmsOrSurface = "您所选择的订单中含有EMS或平邮，是否继续打印";
constexpr const char* kNoDispatchTemplate = "请选择发货单报表进行打印";
constexpr const char* kSamePrinters =
    "您设置了同时打印快递单及发货单,这需要先指定不同的打印机,请在系统设置中重新设置";
constexpr const char* kStatisticsCategory = "TJR";


}  // namespace

void TSearFormState::WirePrinting() {
  // Each popup entry keeps the name given here, and PrintBtnClick and PrintAllBtnClick later pass
  // that same name to MenuItem to click the entry, so a rename must change both places.
  auto item = [](const char* name, const char* caption, std::function<void()> click) {
    TMenuItemState made(name, caption);
    made.OnClick = std::move(click);
    return made;
  };
  OnePrintPop = {item("OnePrintKDDMenu", "单笔打印快递单", [this] { OnePrintKDDMenuClick(); }),
                 item("OnePrintFHDMenu", "单笔打印发货单", [this] { OnePrintFHDMenuClick(); })};
  PLPrintPop = {item("PLPrintKDDMenu", "批量打印快递单", [this] { PLPrintKDDMenuClick(); }),
                item("PLPrintFHDMenu", "批量打印发货单", [this] { PLPrintFHDMenuClick(); })};
  // N9, N11 and the F1/F2 keys all go to the same single-row handlers as the popup, so a check
  // added to those handlers covers every route.
  MenuItem("N9").OnClick = [this] { OnePrintKDDMenuClick(); };
  MenuItem("N11").OnClick = [this] { OnePrintFHDMenuClick(); };
  SetOnClick("PrintBtn", [this] { PrintBtnClick(); });
  SetOnClick("PrintAllBtn", [this] { PrintAllBtnClick(); });
  SetOnClick("PrintButton", [this] { PrintButtonClick(); });
  SetOnClick("PrintMenuButton", [this] { PrintMenuButtonClick(); });
  // These labels go straight to batch printing, so they skip PrintBoth and its two-printer check.
  SetOnClick("Label16", [this] { PLPrintKDDMenuClick(); });
  SetOnClick("Label15", [this] { PLPrintFHDMenuClick(); });
}

void TSearFormState::OnePrintKDDMenuClick() {
  // If the list is closed or has no rows, nothing is printed and no message is shown.
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  const TMainFormState& main = dm_.MainForm();
  // The receiver check runs only while PCCB1 is ticked, and either an empty name or an empty
  // address stops the print.
  if (main.PCCB1.Checked() &&
      (FHMQ.FieldByName("SName").AsString().empty() || FHMQ.FieldByName("SAddress").AsString().empty())) {
    ShowMsg(kNoReceiver);
    return;
  }
  // With PCCB5 ticked and the row's YDY flag set, printing goes on only if the user confirms
  // kPrintedAgain.
  if (main.PCCB5.Checked() && FHMQ.FieldByName("YDY").AsBoolean() && !AskOK(kPrintedAgain)) return;
  // Both variables are set before the print road is called, and they keep these values after it
  // returns until another print handler sets them again.
  dm_.Program().RepVarType = "A";
  dm_.Program().PrintType = "S";
  TPrintRoad* road = dm_.PrintRoad();
  // A missing print road and a failed load show the same message.
  if (!road || !road->LoadMyReportDB(RepBox.Text(), FHMQ)) ShowMsg(kLoadReportFailed);
}

void TSearFormState::OnePrintFHDMenuClick() {
  // The single dispatch note has neither the receiver check nor the YDY question of the waybill.
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  dm_.Program().RepVarType = "B";
  dm_.Program().PrintType = "SF";
  TPrintRoad* road = dm_.PrintRoad();
  if (!road || !road->PrintFHD(FHDRepBox.Text(), FHMQ)) ShowMsg(kLoadReportFailed);
}

void TSearFormState::PLPrintKDDMenuClick() {
  // Posting the pending edit first means the ticked filter and the print road's own read both see
  // the current row as edited.
  PostPending();
  dm_.Program().RepVarType = "A";
  dm_.Program().PrintType = "P";
  // The filter is built once, so the EMS probe and the print cover the same ticked set.
  const std::string ticked = TickedOrderFilter();
  if (dm_.MainForm().PCCB8.Checked()) {
    // The ticked orders sent by EMS or surface mail: one question for them all.
    TKelpTable& probe = dm_.TempQ;
    bool found = false;
    {
      // TempQ is also used elsewhere, so its filter options are saved here. Destructors run in
      // reverse order, so the options are restored before TableCloser closes the table.
      const TFilterOptions options = probe.FilterOptions();
      probe.SetFilterOptions(TickedFilterOptions());
      TableCloser closer(probe);
      ScopeExit restore([&probe, options] { probe.SetFilterOptions(options); });
      dm_.OpenTable(probe, dm_.DatabasePath(), "fhm", ticked + " AND (SSendType='EMS' or SSendType='平邮')",
                    FHMQ.IndexName(), true);
      // A probe that fails to open counts as finding nothing, so printing goes on without the
      // question.
      found = probe.Active() && !probe.IsEmpty();
    }
    if (found && !AskOK(kEmsOrSurface)) return;
  }
  TPrintRoad* road = dm_.PrintRoad();
  if (!road || !road->LoadMyReportALLDB(RepBox.Text(), ticked, FHMQ.IndexName())) ShowMsg(kLoadReportFailed);
}

void TSearFormState::PLPrintFHDMenuClick() {
  // An empty template name stops the print before any edit is posted or any variable is set.
  if (FHDRepBox.Text().empty()) {
    ShowMsg(kNoDispatchTemplate);
    return;
  }
  PostPending();
  dm_.Program().RepVarType = "B";
  dm_.Program().PrintType = "PF";
  TPrintRoad* road = dm_.PrintRoad();
  if (!road || !road->PrintALLFHD(FHDRepBox.Text(), TickedOrderFilter(), FHMQ.IndexName()))
    ShowMsg(kLoadReportFailed);
}

namespace {

// Both kinds at once when the main window asks for it and names two
// printers; otherwise the popup of the button offers the two kinds.
void PrintBoth(const TMainFormState& main, const std::function<void()>& waybill,
               const std::function<void()>& dispatchNote, const std::function<void()>& popup) {
  // With DoublePrintCB unticked, nothing prints directly; the button only offers its popup.
  if (!main.DoublePrintCB.Checked()) {
    popup();
    return;
  }
  // Only the two printer boxes' texts are compared, so two identical texts block printing both
  // kinds at once.
  if (main.PrintABox.Text() == main.PrintBBox.Text()) {
    ShowMsg(kSamePrinters);
    return;
  }
  // Each click runs its own checks, so declining a waybill question still prints the dispatch note
  // afterwards, and RepVarType is left at "B".
  waybill();
  dispatchNote();
}

}  // namespace

void TSearFormState::PrintBtnClick() {
  PrintBoth(
      dm_.MainForm(), [this] { MenuItem("OnePrintKDDMenu").Click(); }, [this] { MenuItem("OnePrintFHDMenu").Click(); },
      [this] {
        // If no popup handler is set, the click does nothing.
        if (OnPopupAtButton) OnPopupAtButton("OnePrintPop", "PrintBtn");
      });
}

void TSearFormState::PrintAllBtnClick() {
  PrintBoth(
      dm_.MainForm(), [this] { MenuItem("PLPrintKDDMenu").Click(); }, [this] { MenuItem("PLPrintFHDMenu").Click(); },
      [this] {
        if (OnPopupAtButton) OnPopupAtButton("PLPrintPop", "PrintAllBtn");
      });
}

void TSearFormState::PrintButtonClick() {
  dm_.Program().RepVarType = "T";
  dm_.Program().PrintType.clear();
  TPrintRoad* road = dm_.PrintRoad();
  // Without a print road, the grid is never frozen, so no update has to be ended.
  if (!road) return;
  // The sheet reads the listed orders: the grid must not follow its walk.
  DBGridEh1.BeginUpdate();
  if (OnBeginGridUpdate) OnBeginGridUpdate();
  // The ScopeExit ends the grid update even if PrintBB throws, so the grid is never left frozen.
  ScopeExit resume([this] {
    DBGridEh1.EndUpdate();
    if (OnEndGridUpdate) OnEndGridUpdate();
  });
  road->PrintBB(kStatisticsCategory);
}

void TSearFormState::PrintMenuButtonClick() {
  dm_.Program().RepVarType = "T";
  dm_.Program().PrintType.clear();
  TPrintRoad* road = dm_.PrintRoad();
  if (!road) return;
  // Unlike PrintButtonClick, this path does not freeze the grid.
  road->showmenu(kStatisticsCategory);
  if (OnShowPrintMenu) OnShowPrintMenu();
}

void TSearFormState::PrintKeyDown(int key, int shift) {
  // Only a plain key or Ctrl alone passes. Ctrl+F1 prints the batch waybill, F2 alone prints the
  // single dispatch note, and any other modifier value returns.
  const bool batch = shift == kCtrlKey;
  if (shift != 0 && !batch) return;
  if (key == kVKF1)
    batch ? PLPrintKDDMenuClick() : OnePrintKDDMenuClick();
  else if (key == kVKF2)
    batch ? PLPrintFHDMenuClick() : OnePrintFHDMenuClick();
}

}  // namespace quillo
