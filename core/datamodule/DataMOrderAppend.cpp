// Saving the form as a collected order (CZFHInfo "APPE"): the stored order
// with the same order id is updated, replaced when it was stored unpaid and
// is paid now, or left to the seller's answer; an order without a stored
// twin joins the buyer's unprinted order or is stored anew.
#include "core/datamodule/DataM.h"
#include "core/datamodule/OrderHeadTransfer.h"
#include "core/datamodule/OrderRows.h"
#include "core/state/SaveTX.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

TStoredOrder StoredOrderOf(const TDataSet& row) {
  return {row.FieldByName("BH").AsInteger(), row.FieldByName("YDY").AsBoolean(), row.FieldByName("YFH").AsBoolean(),
          row.FieldByName("SOrderID").AsString(), row.FieldByName("SZT").AsString()};
}

}  // namespace

TOrderOutcome TDataModule1::AppendOrder(bool quiet) {
  mainForm_.DBGridEh1.RecalcFooters();
  const std::string windowIds = Trim(mainForm_.OrderIDEdit.Text());
  const std::string newState = Trim(mainForm_.ZTEdit.Text());
  std::optional<TStoredOrder> found;
  if (!windowIds.empty()) found = FindStoredOrder(windowIds);

  TAppendDecision decision{TAppendAction::New, IsClosedState(newState)};
  if (quiet || !mainForm_.IECCB3.Checked()) {
    decision = DecideAlone(found, newState);
  } else if (found) {
    const int answer = AskDuplicateOrder();
    // Events ran while the prompt was open: the order is looked up again.
    found = ReadStoredOrder(found->BH);
    decision = DecideByAnswer(found, answer, newState);
  }

  switch (decision.action) {
    case TAppendAction::Skip: return TOrderOutcome::NotStored;
    case TAppendAction::Show:
      program_.CurBH = found->BH;
      ShowOrder();
      return TOrderOutcome::ShownStored;
    case TAppendAction::Update:
      if (UpdateStoredOrder(found->BH, false, decision.markShipped)) {
        ShowStoredLines();  // the form's lines give way to the stored ones
        return TOrderOutcome::Updated;
      }
      break;  // gone: stored anew below
    case TAppendAction::New: break;
    case TAppendAction::ReplaceUnpaid:
    case TAppendAction::JoinBuyer: {
      const bool replace = decision.action == TAppendAction::ReplaceUnpaid;
      if (replace) {
        CheckOrderNumbers(mainForm_);  // a save that would fail deletes nothing
        DeleteStoredOrder(found->BH);
      }
      if (const int32_t buyer = FindBuyerOrder(); buyer > 0 && UpdateStoredOrder(buyer, true, false)) {
        StoreFormLines(false);
        return replace ? TOrderOutcome::Replaced : TOrderOutcome::Merged;
      }
      StoreNewOrder(false);
      StoreFormLines(true);
      return replace ? TOrderOutcome::Replaced : TOrderOutcome::StoredNew;
    }
  }
  StoreNewOrder(decision.markShipped);
  StoreFormLines(true);
  return TOrderOutcome::StoredNew;
}

std::optional<TStoredOrder> TDataModule1::FindStoredOrder(const std::string& windowIds) {
  // LIKE pre-selects the rows whose ids contain the text; a row counts only
  // when one of its ids is one of the form's (12 is not 812).
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", LikeContains("SOrderID", windowIds), "BH", true);
  LocateFHMQ.CheckActive();
  TField& ids = LocateFHMQ.FieldByName("SOrderID");
  for (LocateFHMQ.First(); !LocateFHMQ.Eof(); LocateFHMQ.Next())
    if (OrderIdsShare(ids.AsString(), windowIds)) return StoredOrderOf(LocateFHMQ);
  return std::nullopt;
}

std::optional<TStoredOrder> TDataModule1::ReadStoredOrder(int32_t bh) {
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", OrderFilter(bh), "BH", true);
  LocateFHMQ.CheckActive();
  if (LocateFHMQ.IsEmpty()) return std::nullopt;
  return StoredOrderOf(LocateFHMQ);
}

int32_t TDataModule1::FindBuyerOrder() {
  const TMainFormState& f = mainForm_;
  const std::string filter = "SDW=" + QuoteFilterText(f.DWEdit.Text()) + " and SName=" +
                             QuoteFilterText(f.NameEdit.Text()) + " and SAddress=" +
                             QuoteFilterText(f.AddressEdit.Text()) + " and NOT YDY and NOT YFH";
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", filter, "BH", true);
  LocateFHMQ.CheckActive();
  return LocateFHMQ.IsEmpty() ? 0 : LocateFHMQ.FieldByName("BH").AsInteger();
}

int TDataModule1::AskDuplicateOrder() {
  TSaveTXFormState prompt(program_.ExePath + kSettingsFile);
  windows_.SaveTXForm = &prompt;
  ScopeExit clear([this] { windows_.SaveTXForm = nullptr; });
  constexpr int kDoNotSave = 3;
  return ShowModal(prompt) == mrOk ? prompt.CheckedAnswer() : kDoNotSave;
}

void TDataModule1::StoreNewOrder(bool markShipped) {
  CheckOrderNumbers(mainForm_);
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", "", "BH", false);
  LocateFHMQ.CheckActive();
  LocateFHMQ.Append();
  WriteWholeOrder(LocateFHMQ, mainForm_, mainForm_.DBGridEh1.FooterSum("JE"));
  if (markShipped) LocateFHMQ.FieldByName("YFH").SetAsBoolean(true);
  LocateFHMQ.Post();
  program_.CurBH = LocateFHMQ.FieldByName("BH").AsInteger();
}

bool TDataModule1::UpdateStoredOrder(int32_t bh, bool merge, bool markShipped) {
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", OrderFilter(bh), "BH", true);
  LocateFHMQ.CheckActive();
  if (LocateFHMQ.IsEmpty()) return false;
  LocateFHMQ.Edit();
  if (merge) WriteMergedOrder(LocateFHMQ, mainForm_, mainForm_.DBGridEh1.FooterSum("JE"));
  else WriteUpdatedOrder(LocateFHMQ, mainForm_);
  if (markShipped) LocateFHMQ.FieldByName("YFH").SetAsBoolean(true);
  LocateFHMQ.Post();
  program_.CurBH = bh;
  return true;
}

void TDataModule1::DeleteStoredOrder(int32_t bh) {
  {
    TableCloser closer(TempQ);
    OpenTable(TempQ, DatabasePath(), "fhd", OrderFilter(bh), "XH_index", true);
    TempQ.CheckActive();
    while (!TempQ.IsEmpty()) {
      TempQ.First();
      TempQ.Delete();
    }
  }
  TableCloser closer(LocateFHMQ);
  OpenTable(LocateFHMQ, DatabasePath(), "fhm", OrderFilter(bh), "BH", true);
  LocateFHMQ.CheckActive();
  if (!LocateFHMQ.IsEmpty()) LocateFHMQ.Delete();
}

}  // namespace quillo
