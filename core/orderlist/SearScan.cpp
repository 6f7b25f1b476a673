// The order list's scanning, pick-checking and batch-modify work: the scan
// button and its popup, the windows they open over the ticked orders, the
// manual pick marks of the line grid and the batch-modify item.
#include "core/datamodule/DataM.h"
#include "core/orderlist/Scan.h"
#include "core/orderlist/ScanSPCode.h"
#include "core/orderlist/ScanYDH.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SetPLDH.h"
#include "core/text/qmvfun.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

void TSearFormState::BuildScanMenus() {
  // ScanSPDQ later takes DSScanSPM as its master, so this binding has to exist before
  // ScanSPCodeItemClick runs.
  DSScan.SetDataSet(&ScanQ);
  DSScanSPM.SetDataSet(&ScanSPMQ);
  ScanQ.AfterScroll = [this](TDataSet&) { ScanQAfterScroll(); };
  // The indexes set just below rely on this order of insertion.
  for (auto [name, caption] : {std::pair{"ScanYYDItem", "扫描或手工录入运单号"},
                               {"ScanSPCodeItem", "扫描商品编码进行配货"}, {"ScanYDHItem", "扫描快递单号进行设置"}})
    ScanPop.emplace_back(name, caption);
  ScanPop[0].OnClick = [this] { ScanYYDItemClick(); };
  ScanPop[1].OnClick = [this] { ScanSPCodeItemClick(); };
  ScanPop[2].OnClick = [this] { ScanYDHItemClick(); };
  MenuItem("N21").OnClick = [this] { N21Click(); };
  MenuItem("N22").OnClick = [this] { N22Click(); };
  MenuItem("N26").OnClick = [this] { N26Click(); };
  SetOnClick("ScanBtn", [this] { ScanBtnClick(); });
}

void TSearFormState::ScanBtnClick() {
  // The popup appears only when both the ScanSPCodeCB option and its handler are present;
  // otherwise the click goes straight to the waybill-number entry.
  if (SearMainOption(dm_.MainForm(), "ScanSPCodeCB") && OnPopupScanPop) OnPopupScanPop();
  else ScanYYDItemClick();
}

bool TSearFormState::OpenTicked(TKelpTable& table) {
  PostPending();
  // The filter options change even when FHMQ is closed and the method returns false.
  table.SetFilterOptions(TickedFilterOptions());
  if (!FHMQ.Active() ||
      !dm_.OpenTable(table, dm_.DatabasePath(), "fhm", TickedOrderFilter(), FHMQ.IndexName(), true))
    return false;
  table.First();
  // The method returns true only when the table is open with at least one row; an empty table is
  // closed here, so callers never close it on failure.
  if (!table.IsEmpty()) return true;
  table.Close();
  return false;
}

void TSearFormState::ReopenOn(int32_t bh) {
  if (!FHMQ.Active()) return;
  FHMQ.Close();
  FHMQ.Open();
  // A BH of 0 (empty list) skips the Locate, so the reopened list stays on its first row.
  if (bh > 0) FHMQ.Locate("BH", Variant(bh), 0);
}

void TSearFormState::ScanQAfterScroll() {
  TScanFormState* form = dm_.Windows().ScanForm;
  if (!form || !ScanQ.Active()) return;
  // An empty ScanQ clears the edit, and SelectAll lets the next scan replace the text.
  form->SKDDHEdit.SetText(ScanQ.IsEmpty() ? std::string() : ScanQ.FieldByName("SKDDH").AsString());
  form->SKDDHEdit.SelectAll();
}

namespace {
int32_t CurrentBH(TKelpTable& orders) {
  return orders.Active() && !orders.IsEmpty() ? orders.FieldByName("BH").AsInteger() : 0;
}
}  // namespace

void TSearFormState::ScanYYDItemClick() {
  if (!OpenTicked(ScanQ)) {
    ShowMsg("请选择需要录入的订单");
    return;
  }
  // The row number is taken before the window opens, so ReopenOn can find the same order after the
  // reload.
  const int32_t bh = CurrentBH(FHMQ);
  {
    // The ScopeExit is declared before the form, so the form is destroyed first and ScanQ stays
    // open for its whole life.
    ScopeExit close([this] { ScanQ.Close(); });
    TScanFormState form(*this);
    ShowModal(form);
  }
  ReopenOn(bh);
}

void TSearFormState::ScanYDHItemClick() {
  CknBtnClick();
  TScanYDHFormState form(*this);
  ShowModal(form);
}

void TSearFormState::ScanSPCodeItemClick() {
  if (!OpenTicked(ScanSPMQ)) {
    ShowMsg("请选择需要录入的订单");
    return;
  }
  const int32_t bh = CurrentBH(FHMQ);
  {
    // The detail table is closed and unlinked before its master table closes.
    ScopeExit close([this] {
      ScanSPDQ.Close();
      ScanSPDQ.SetMasterSource(nullptr);
      ScanSPMQ.Close();
    });
    ScanSPDQ.SetMasterSource(&DSScanSPM);
    ScanSPDQ.SetMasterFields("BH");
    // The open result is ignored, so the window is shown even if the lines failed to load.
    dm_.OpenTable(ScanSPDQ, dm_.DatabasePath(), "fhd", "", "BH_Index", false);
    TScanSPCodeFormState form(*this);
    ShowModal(form);
  }
  ReopenOn(bh);
}

namespace {
void PutBool(TDataSet& table, const char* field, bool value) {
  table.Edit();
  table.FieldByName(field).SetAsBoolean(value);
  table.Post();
}
}  // namespace

// Without a line (or an order) an edit would insert a blank row: nothing
// happens then.
void TSearFormState::N21Click() {
  if (!FHDQ.Active() || FHDQ.IsEmpty() || !FHMQ.Active() || FHMQ.IsEmpty()) return;
  // A null MXHave counts as not picked. For example, with three lines where one is null, the
  // order's ALLMXHave stays unchanged, because it is never cleared here.
  PutBool(FHDQ, "MXHave", true);
  TField& have = FHDQ.FieldByName("MXHave");
  const std::vector<TField*> fields{&have};
  bool all = true;
  FHDQ.PeekRecords(1, FHDQ.RecordCount(), [&](int) { all = all && !have.IsNull() && have.AsBoolean(); }, &fields);
  if (all) PutBool(FHMQ, "ALLMXHave", true);
}

void TSearFormState::N22Click() {
  if (!FHDQ.Active() || FHDQ.IsEmpty() || !FHMQ.Active() || FHMQ.IsEmpty()) return;
  // Unpicking any one line clears the order's flag without checking the other lines.
  PutBool(FHDQ, "MXHave", false);
  PutBool(FHMQ, "ALLMXHave", false);
}

void TSearFormState::N26Click() {
  PostPending();
  TSetPLDHFormState form(*this);
  // The form already exists here, so an inactive list simply returns without showing it.
  if (!FHMQ.Active()) return;
  form.TempFHMQ.SetFilterOptions(TickedFilterOptions());
  // The comma expression moves to the first row and then tests for emptiness, so an empty result
  // is reported the same way as a failed open.
  if (!dm_.OpenTable(form.TempFHMQ, dm_.DatabasePath(), "fhm", TickedOrderFilter(), FHMQ.IndexName(), true) ||
      (form.TempFHMQ.First(), form.TempFHMQ.IsEmpty())) {
    form.TempFHMQ.Close();
    ShowMsg("请勾选需要批量修改的订单");
    return;
  }
  // BHList is rebuilt from scratch with the BH of every ticked order.
  form.BHList.clear();
  TField& bh = form.TempFHMQ.FieldByName("BH");
  const std::vector<TField*> fields{&bh};
  form.TempFHMQ.PeekRecords(1, form.TempFHMQ.RecordCount(), [&](int) { form.BHList.push_back(bh.AsInteger()); },
                            &fields);
  ShowModal(form);
}

}  // namespace quillo
