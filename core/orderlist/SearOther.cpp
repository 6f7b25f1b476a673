// The order list's other items: the Excel export of the grid, the YTO
// withdraw, the marketplace's logistics pages, and the windows other work
// fills in (batch SMS, import, the collection browser).
#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/qmvfun.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/data/GridExport.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

void TSearFormState::WireOtherItems() {
  MenuItem("DDOutItem").OnClick = [this] { DDOutItemClick(); };
  MenuItem("DDOutTDBItem").OnClick = [this] { DDOutTDBItemClick(); };
  MenuItem("UnYTDZItem").OnClick = [this] { UnYTDZItemClick(); };
  MenuItem("N24").OnClick = [this] { N24Click(); };
  MenuItem("N28").OnClick = [this] { N28Click(); };
  // KDDSetBtn is wired here, although its handler is the rule learning.
  SetOnClick("InDataBtn", [this] { InDataBtnClick(); });
  SetOnClick("WebCJBtn", [this] { WebCJBtnClick(); });
  SetOnClick("KDDSetBtn", [this] { KDDSetBtnClick(); });
}

void TSearFormState::DDOutItemClick() {
  TFileDialog dialog;
  dialog.filter = kXlsxFileFilter;
  // The file is asked for before FHMQ is checked, so a closed list returns silently after the
  // dialog.
  if (!ExecuteSaveDialog(dialog)) return;
  if (!FHMQ.Active()) return;
  PostPending();
  SuspendGrid();
  // Repaint resumes even if the export throws.
  ScopeExit resume([this] { ResumeGrid(); });
  ExportGridToXlsx(FHMQ, DBGridEh1.Layout(), WithXlsxExtension(dialog.fileName));
  ShowMsg("订单XLS文档保存成功");
}

void TSearFormState::PopupMenu1Popup() {
  bool yto = false;
  // The withdraw item stays visible only for a YTO e-waybill order that already has a number; an
  // empty or closed list hides it.
  if (FHMQ.Active() && !FHMQ.IsEmpty())
    yto = FHMQ.FieldByName("SKDD").AsString() == "圆通电子" && !FHMQ.FieldByName("SKDDH").AsString().empty();
  MenuItem("UnYTDZItem").Visible = yto;
}

void TSearFormState::UnYTDZItemClick() {
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  if (!AskOK("是否取消该笔电子订单,取消后该笔订单可能无法再获取单号打印")) return;
  if (dm_.YTO_UpdateInfo(FHMQ)) ShowMsg("取消成功");
}

void TSearFormState::N24Click() {
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  // Orders from other sources open no pages.
  if (FHMQ.FieldByName("DASOURCE").AsString() != "淘宝") return;
  for (const std::string& url : LogisticsPageUrls(FHMQ.FieldByName("SOrderID").AsString())) RunFile(url);
}

void TSearFormState::ReopenOrders() {
  // The filter and index are read before Close so the reopened list shows the same orders with the
  // same ticks.
  const std::string filter = FHMQ.Filter();
  const std::string index = FHMQ.IndexName();
  FHMQ.Close();
  OpenOrders(filter, index);
}

void TSearFormState::N28Click() {
  PostPending();
  int32_t current = 0;
  {
    TableCloser closer(ScanQ);
    ScanQ.SetFilterOptions(TickedFilterOptions());
    // ScanQ is the table the batch SMS window reads, opened on the ticked orders with the list's
    // tick options and index.
    dm_.OpenTable(ScanQ, dm_.DatabasePath(), "fhm", TickedOrderFilter(), FHMQ.IndexName(), true);
    if (!ScanQ.Active() || ScanQ.IsEmpty()) {
      ScanQ.Close();
      ShowMsg("请选择需要发送短信的订单");
      return;
    }
    // The current BH lets the list return to its row after the reopen; it stays 0 when the list
    // was empty.
    if (FHMQ.Active() && !FHMQ.IsEmpty()) current = FHMQ.FieldByName("BH").AsInteger();
    if (ShowBatchSMS) ShowBatchSMS();
  }
  // This runs after the closer has closed ScanQ, so the reopened list shows what the SMS window
  // changed.
  ReopenOrders();
  FHMQ.Locate("BH", Variant(int(current)), {});
}

void TSearFormState::InDataBtnClick() {
  if (ShowImport) ShowImport();
  // The import may add orders and lines, so both tables are reopened; FHDQ opens unfiltered on
  // BH_Index.
  ReopenOrders();
  FHDQ.Close();
  dm_.OpenTable(FHDQ, dm_.DatabasePath(), "fhd", "", "BH_Index", false);
}

void TSearFormState::WebCJBtnClick() {
  if (dm_.Program().ChangeToWebCJForm) dm_.Program().ChangeToWebCJForm();
}

}  // namespace quillo
