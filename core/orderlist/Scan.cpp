/*
 * Lets the seller walk the list's ScanQ row by row and write a waybill number into SKDDH of each
 * row. Five labels mirror the current row through field links. The entry is stored before every
 * move made by Enter or by the navigator's prior and next buttons. The constructor hooks the links
 * to DSScan and registers the window in the data module's window references; the destructor
 * unhooks them and clears the reference only if it still names this window.
 */
#include "core/orderlist/Scan.h"

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/state/ProgramNavigator.h"
#include "core/text/TextHelpers.h"

namespace quillo {

TScanFormState::TScanFormState(TSearFormState& list) : TFormState("TScanForm"), list_(list) {
  SetCaption("批量扫描或录入运单号");
  RB1.SetCaption("手动录入方式");
  RB2.SetCaption("条码枪扫描录入");
  RB1.SetChecked(true);
  HeadEdit.SetCaption("运单号前缀：");
  FootEdit.SetCaption("运单号后缀：");
  CloseBtn.SetCaption("退出");
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  SetOnClick("RB1", [this] { RBClick(); });
  SetOnClick("RB2", [this] { RBClick(); });

  SetUpProgramNavigator(DBNavPlus1, &list_.DSScan, {nbPrior, nbNext});
  // Prior and next store the entry first; the navigator moves afterwards.
  DBNavPlus1.BeforeAction = [this](TNavigateBtn button) {
    if (button == nbPrior || button == nbNext) StoreEntry();
  };

  TLabelState* labels[] = {&SKDD, &SName, &SDW, &SMobile, &SAddress};
  // links_ and labels pair by index. Each link watches the field named like its label, for example
  // SKDD, and shows an empty caption when that field does not exist.
  for (size_t i = 0; i < links_.size(); ++i) {
    TFieldDataLink& link = links_[i];
    TLabelState* label = labels[i];
    link.SetFieldName(label->Name());
    link.OnDataChange = [&link, label] { label->SetCaption(link.Field() ? link.Field()->AsString() : std::string()); };
    link.SetDataSource(&list_.DSScan);
  }
  list_.DataModule().Windows().ScanForm = this;
}

TScanFormState::~TScanFormState() {
  // Detaching first means no late data change reaches a label or the navigator while they are torn
  // down.
  for (TFieldDataLink& link : links_) link.SetDataSource(nullptr);
  DBNavPlus1.SetDataSource(nullptr);
  if (list_.DataModule().Windows().ScanForm == this) list_.DataModule().Windows().ScanForm = nullptr;
}

void TScanFormState::FormShow() {
  if (list_.ScanQ.Active()) list_.ScanQ.First();
  // The first row's number, selected, as every later row shows it.
  list_.ScanQAfterScroll();
}

void TScanFormState::RBClick() {
  const bool manual = RB1.Checked();
  HeadEdit.SetEnabled(manual);
  FootEdit.SetEnabled(manual);
}

std::string TScanFormState::EnteredNumber() const {
  const std::string entry = Trim(SKDDHEdit.Text());
  // An empty entry clears the number, prefix or not.
  if (RB2.Checked() || entry.empty()) return entry;
  return Trim(HeadEdit.Text()) + entry + Trim(FootEdit.Text());
}

void TScanFormState::StoreEntry() {
  TKelpTable& q = list_.ScanQ;
  // A closed or empty ScanQ has no row to write, so nothing is stored.
  if (!q.Active() || q.IsEmpty()) return;
  q.Edit();
  q.FieldByName("SKDDH").SetAsString(EnteredNumber());
  q.Post();
}

void TScanFormState::SKDDHEditEnter() {
  StoreEntry();
  TKelpTable& q = list_.ScanQ;
  if (!q.Active()) return;
  q.Next();
  // On the last row the number stays, shown as stored.
  list_.ScanQAfterScroll();
}

void TScanFormState::FormKeyDown(int key) {
  TKelpTable& q = list_.ScanQ;
  if (!q.Active()) return;
  if (key == kVKUp) q.Prior();
  else if (key == kVKDown) q.Next();
}

}  // namespace quillo
