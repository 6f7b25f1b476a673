// The order list's colours and ticking.
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SelOption.h"
#include "core/orderlist/SelPC.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {

// ---- colours ----

bool TSearFormState::ColoursOn() const { return SearMainOption(dm_.MainForm(), "DataCHKBox"); }

void TSearFormState::GetColorBZDataSet() {
  ColorZTDataSet.Clear();
  TKelpTable& temp = dm_.TempQ;
  ScopeExit close([&temp] { temp.Close(); });
  // The test of kColorSetFilter made in one read of every order: the
  // engine's filter pass would read each record once to filter it and again
  // to hand it over.
  if (!dm_.OpenTable(temp, dm_.DatabasePath(), "fhm", "", "BH", false)) return;
  FillColorSetFromAll(temp, ColorZTDataSet);
}

void TSearFormState::DBGridEh1GetCellParams(TCellParams& params) {
  if (!ColoursOn() || EditMode() || !FHMQ.Active() || FHMQ.IsEmpty()) return;
  TOrderColorRow row;
  row.YDY = FHMQ.FieldByName("YDY").AsBoolean();
  row.YFH = FHMQ.FieldByName("YFH").AsBoolean();
  row.STOPFH = FHMQ.FieldByName("STOPFH").AsBoolean();
  row.SDW = FHMQ.FieldByName("SDW").AsString();
  row.SAddress = FHMQ.FieldByName("SAddress").AsString();
  row.SZT = FHMQ.FieldByName("SZT").AsString();
  if (const TColor c = OrderRowColor(row, ColorZTDataSet); c != clDefault) params.Background = c;
}

void TSearFormState::DBGridEh2GetCellParams(TCellParams& params) {
  if (!SearMainOption(dm_.MainForm(), "ScanSPCodeCB") || !FHDQ.Active() || FHDQ.IsEmpty()) return;
  if (FHDQ.FieldByName("MXHave").AsBoolean()) params.Background = kPickedLineColor;
}

// ---- ticking ----

void TSearFormState::PutSel(bool value) {
  TField& sel = FHMQ.FieldByName("SEL");
  if (sel.AsBoolean() == value) return;
  FHMQ.Edit();
  sel.SetAsBoolean(value);
  FHMQ.Post();
}

void TSearFormState::SetALLSel(bool value) {
  if (!FHMQ.Active()) return;
  PostPending();
  DBGridEh1.BeginUpdate();
  if (OnBeginGridUpdate) OnBeginGridUpdate();
  ScopeExit resume([this] {
    DBGridEh1.EndUpdate();
    if (OnEndGridUpdate) OnEndGridUpdate();
  });
  // One read of the listed rows finds those to change (a query's untick pass
  // usually finds none); they are changed from the last up, so a row that a
  // change takes out of the list moves none still to be changed.
  TField& sel = FHMQ.FieldByName("SEL");
  const std::vector<TField*> fields{&sel};
  std::vector<int> differing;
  FHMQ.PeekRecords(1, FHMQ.RecordCount(), [&](int recNo) {
    if (sel.AsBoolean() != value) differing.push_back(recNo);
  }, &fields);
  // One user action: the writes run under one hold of the database's lock.
  TKelpWriteBatch oneAction(FHMQ);
  for (auto row = differing.rbegin(); row != differing.rend(); ++row) {
    FHMQ.SetRecNo(*row);
    PutSel(value);
  }
  FHMQ.Last();
  FHMQ.Next();  // the cursor is left after the last row
}

void TSearFormState::CkyBtnClick() {
  if (FHMQ.Active() && !FHMQ.IsEmpty()) SetALLSel(true);
}

void TSearFormState::CknBtnClick() {
  if (FHMQ.Active() && !FHMQ.IsEmpty()) SetALLSel(false);
}

void TSearFormState::SetSel(int mode) {
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  const bool ticked = FHMQ.FieldByName("SEL").AsBoolean();
  switch (mode) {
    case 1: PutSel(true); break;
    case 2: PutSel(false); break;
    case 3: PutSel(!ticked); break;
    default: break;
  }
}

void TSearFormState::SetMultiSelMode(int mode) {
  MultiSelMode = mode;
  for (const char* rn : {"RN1", "RN2", "RN3"}) {
    TMenuItemState& item = MenuItem(rn);
    item.Checked = item.Tag == mode;
  }
}

void TSearFormState::DragOverRow(int recNo) {
  if (!FHMQ.Active() || recNo < 1 || recNo > FHMQ.RecordCount()) return;
  // Invert mode would flip a row on every move inside it: once per entry.
  if (recNo == dragRow_) return;
  dragRow_ = recNo;
  PostPending();
  FHMQ.SetRecNo(recNo);
  SetSel(MultiSelMode);
}

void TSearFormState::N37Click() {
  TSelOptionFormState options;
  if (ShowModal(options) != mrOk) return;
  const bool forward = options.RB1.Checked();
  const int count = options.Count();
  if (FHMQ.Active() && !FHMQ.IsEmpty()) {
    PostPending();
    TKelpWriteBatch oneAction(FHMQ);
    for (int i = 0; i < count; ++i) {
      PutSel(true);
      if (forward) {
        FHMQ.Next();
        if (FHMQ.Eof()) break;
      } else {
        FHMQ.Prior();
        if (FHMQ.Bof()) break;
      }
    }
  }
  ShowMsg("勾选成功");
}

void TSearFormState::N19Click() {
  TSelPCFormState batches(dm_.Program().ExePath);
  if (ShowModal(batches) != mrOk) return;
  const std::string batch(TrimBlanks(batches.PCHEdit.Text()));
  if (batch.empty()) return;
  CknBtnClick();
  OpenOrders("SPLBH=" + QuoteFilterText(batch), "SKDDH_Index");
  ShowMsg("当前仅显示打印批次号为：" + batch + "的订单");
}

}  // namespace quillo
