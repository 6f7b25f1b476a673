// The shown order between the main window's form and the tables: the entry
// CZFHInfo, loading (SHOW), rewriting (MODI), deleting (DEL) and the lines.
// Saving a collected order (APPE) is in DataMOrderAppend.cpp.
#include <algorithm>
#include <stdexcept>

#include "core/datamodule/DataM.h"
#include "core/datamodule/OrderHeadTransfer.h"
#include "core/datamodule/OrderRows.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/qmvfun.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
TOrderOutcome TDataModule1::CZFHInfo(std::string_view mode, bool quiet) {
  if (mode != "SHOW" && mode != "APPE" && mode != "MODI" && mode != "DEL")
    throw std::invalid_argument("unknown order mode \"" + std::string(mode) + "\"");
  if (orderRunning_) return TOrderOutcome::Busy;
  orderRunning_ = true;
  TOrderBusyMark busy(*this);
  ScopeExit idle([this] { orderRunning_ = false; });
  if (mode == "SHOW") return ShowOrder();
  if (!program_.DatabaseRefusal.empty()) {
    ShowMsg(program_.DatabaseRefusal);
    return TOrderOutcome::Refused;
  }
  if (mode == "APPE") return AppendOrder(quiet);
  if (mode == "MODI") return ModifyOrder();
  return DeleteOrder();
}

TOrderOutcome TDataModule1::ShowOrder() {
  {
    TableCloser closer(FHMQ);
    OpenTable(FHMQ, DatabasePath(), "fhm", OrderFilter(program_.CurBH), "", true);
    FHMQ.CheckActive();
    if (FHMQ.IsEmpty()) return TOrderOutcome::None;  // the form stays as it was
    ShowOrderHead(FHMQ, mainForm_);
  }
  ShowStoredLines();
  return TOrderOutcome::Shown;
}

void TDataModule1::ShowStoredLines() {
  {
    SetFHDataSetEvents(false);  // attached again on every way out
    ScopeExit attach([this] { SetFHDataSetEvents(true); });
    FHDataSet.EmptyDataSet();
    mainForm_.DBGridEh1.RecalcFooters();
    TableCloser closer(FHDQ);
    OpenTable(FHDQ, DatabasePath(), "fhd", OrderFilter(program_.CurBH), "XH_index", true);
    FHDQ.CheckActive();
    FHDataSet.DisableControls();  // the grid redraws once, at the end
    ScopeExit redraw([this] { FHDataSet.EnableControls(); });
    for (FHDQ.First(); !FHDQ.Eof(); FHDQ.Next()) {
      FHDataSet.Append();
      FHDataSet.FieldByName("ID").SetValue(FHDQ.FieldByName("ID").Value());
      for (const char* name : kStoredLineFields) FHDataSet.FieldByName(name).SetValue(FHDQ.FieldByName(name).Value());
      FHDataSet.Post();
    }
  }
  mainForm_.DBGridEh1.RecalcFooters();
}

void TDataModule1::StoreFormLines(bool newOrder) {
  const int32_t bh = program_.CurBH;
  SetFHDataSetEvents(false);  // attached again on every way out
  ScopeExit attach([this] { SetFHDataSetEvents(true); });
  TableCloser closer(FHDQ);
  OpenTable(FHDQ, DatabasePath(), "fhd", OrderFilter(bh), "XH_index", true);
  FHDQ.CheckActive();
  if (newOrder)
    while (!FHDQ.IsEmpty()) {
      FHDQ.First();
      FHDQ.Delete();
    }
  // New lines continue the order's numbering; a gap left by a deleted line
  // never makes a number repeat.
  int32_t number = FHDQ.RecordCount();
  for (FHDQ.First(); !FHDQ.Eof(); FHDQ.Next()) number = std::max(number, FHDQ.FieldByName("XH").AsInteger());

  FHDataSet.DisableControls();
  ScopeExit redraw([this] { FHDataSet.EnableControls(); });
  std::vector<TBookmark> lines;
  for (FHDataSet.First(); !FHDataSet.Eof(); FHDataSet.Next()) lines.push_back(FHDataSet.GetBookmark());
  for (const TBookmark& line : lines) {
    FHDataSet.GotoBookmark(line);
    FHDQ.Append();
    FHDQ.FieldByName("BH").SetAsInteger(bh);
    for (const char* name : kStoredLineFields) FHDQ.FieldByName(name).SetValue(FHDataSet.FieldByName(name).Value());
    FHDQ.FieldByName("XH").SetAsInteger(++number);
    FHDQ.Post();
    // The line shows what its row holds: the row's ID and number.
    FHDataSet.Edit();
    FHDataSet.FieldByName("ID").SetValue(FHDQ.FieldByName("ID").Value());
    FHDataSet.FieldByName("XH").SetAsInteger(number);
    FHDataSet.Post();
  }
}

TOrderOutcome TDataModule1::ModifyOrder() {
  mainForm_.DBGridEh1.RecalcFooters();
  {
    TableCloser closer(LocateFHMQ);
    OpenTable(LocateFHMQ, DatabasePath(), "fhm", OrderFilter(program_.CurBH), "BH", true);
    LocateFHMQ.CheckActive();
    if (!LocateFHMQ.IsEmpty()) {
      LocateFHMQ.Edit();
      WriteWholeOrder(LocateFHMQ, mainForm_, mainForm_.DBGridEh1.FooterSum("JE"));
      LocateFHMQ.Post();
      program_.CurBH = LocateFHMQ.FieldByName("BH").AsInteger();
      return TOrderOutcome::Rewritten;
    }
  }
  // The order went while the form showed it: the form is stored as a new
  // order with its lines rather than written over any other row.
  StoreNewOrder(false);
  StoreFormLines(true);
  return TOrderOutcome::StoredNew;
}

TOrderOutcome TDataModule1::DeleteOrder() {
  const std::string filter = OrderFilter(program_.CurBH);
  {
    TableCloser closer(FHMQ);
    OpenTable(FHMQ, DatabasePath(), "fhm", filter, "", true);
    FHMQ.CheckActive();
    if (!FHMQ.IsEmpty()) FHMQ.Delete();
  }
  {
    TableCloser closer(FHDQ);
    OpenTable(FHDQ, DatabasePath(), "fhd", filter, "XH_index", true);
    FHDQ.CheckActive();
    while (!FHDQ.IsEmpty()) {
      FHDQ.First();
      FHDQ.Delete();
    }
  }
  FHDataSet.EmptyDataSet();
  mainForm_.DBGridEh1.RecalcFooters();
  program_.CurBH = 0;
  return TOrderOutcome::Deleted;
}

}  // namespace quillo
