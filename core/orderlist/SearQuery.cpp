// The order list's query, sorting, picking, edit mode and detail lines.
#include <set>

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/schema/DatabasePassword.h"
#include "core/windows/base_kdgs.h"
#include "core/text/qmvfun.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kPrimaryIndex = "BH";

bool Editing(const TDataSet& d) { return d.State() == dsEdit || d.State() == dsInsert; }

}  // namespace

TSearFilterValues TSearFormState::FilterValues() const {
  TSearFilterValues v;
  v.OrderComBox = OrderComBox.ItemIndex();
  v.SDate = SDate.DateTime();
  v.EDate = EDate.DateTime();
  v.KDGSBox = KDGSBox.Text();
  v.NameEdit = NameEdit.Text();
  v.KDDHEdit = KDDHEdit.Text();
  v.OrderIDEdit = OrderIDEdit.Text();
  v.PhoneEdit = PhoneEdit.Text();
  v.KFEdit = KFEdit.Text();
  v.BZColorEdit = BZColorEdit.Text();
  v.MemoEdit = MemoEdit.Text();
  v.WEBUSERBox = WEBUSERBox.Text();
  v.ZTTab = ZTTab.TabIndex;
  return v;
}

bool TSearFormState::OpenOrders(const std::string& filter, const std::string& index) {
  // The lines follow the orders: while these close and reopen they would
  // show every line of the table in between, and their grid would sum them
  // all. Their controls hear of them once, as they stand after the open.
  FHDQ.DisableControls();
  ScopeExit linesShown([this] { FHDQ.EnableControls(); });
  // Reopened while open (another sort, the same query again): a second
  // dataset keeps the table loaded meanwhile, so the reopened list's filter
  // pass takes the records of the last one when nobody has written since.
  TKelpTable keepLoaded;
  if (FHMQ.Active() && FHMQ.DatabaseName() == dm_.DatabasePath() && SameText(FHMQ.TableName(), "fhm")) {
    try {
      keepLoaded.SetDatabaseName(FHMQ.DatabaseName());
      keepLoaded.SetPassword(FixedDatabasePassword());
      keepLoaded.SetTableName(FHMQ.TableName());
      keepLoaded.Open();
    } catch (const EDatabaseError&) {
      // Only a saving: the list opens as it would without.
    }
  }
  return dm_.OpenTable(FHMQ, dm_.DatabasePath(), "fhm", filter, index, true);
}

void TSearFormState::RecalcFooters() {
  for (TDBGridState* grid : {&DBGridEh1, &DBGridEh2}) {
    grid->SetLiveFooters(false);
    grid->SetLiveFooters(true);
  }
}

void TSearFormState::SearButtonClick() {
  const std::string filter = BuildSearFilter(FilterValues());
  if (!FHMQ.Active() || !SameText(FHMQ.IndexName(), kPrimaryIndex)) {
    OpenOrders(filter, kPrimaryIndex);
  } else {
    FHMQ.SetFilter(filter);
    FHMQ.First();
  }
  CknBtnClick();
  RecalcFooters();
}

void TSearFormState::WhereBtnClick() {
  KDGSBox.SetText(kAllItems);
  BZColorEdit.SetText(kAllItems);
  for (TEditState* edit : {&NameEdit, &KDDHEdit, &OrderIDEdit, &PhoneEdit}) edit->SetText("");
  SearButtonClick();
}

std::string TSearFormState::TickedOrderFilter() const { return quillo::TickedOrderFilter(FHMQ.Filter()); }

void TSearFormState::DBGridEh1TitleClick(const std::string& fieldName) {
  const std::string wanted = fieldName + "_Index";
  std::string index = kPrimaryIndex;
  for (const TIndexDef& def : FHMQ.IndexDefs())
    if (SameText(def.Name, wanted)) index = def.Name;
  OpenOrders(FHMQ.Filter(), index);
}

void TSearFormState::OKBtnClick() {
  if (Editing(FHMQ)) return;
  PickedBH = FHMQ.Active() && !FHMQ.IsEmpty() ? FHMQ.FieldByName("BH").AsInteger() : 0;
  SetModalResult(mrOk);
}

void TSearFormState::DBGridEh1DblClick() {
  if (!EditMode()) OKBtnClick();
}

bool TSearFormState::EditMode() const { return FindMenuItem("EditItem")->Checked; }

void TSearFormState::EditItemClick() {
  TMenuItemState& item = MenuItem("EditItem");
  item.Checked = !item.Checked;
  const bool edit = item.Checked;
  DBGridEh1.EditLayout([edit](TGridLayout& l) { l.RowSelect = !edit; });
  DBGridEh2.EditLayout([edit](TGridLayout& l) {
    l.RowSelect = !edit;
    l.ReadOnly = !edit;
  });
  MenuItem("CopyItem1").Visible = edit;
  MenuItem("CopyItem2").Visible = edit;
}

void TSearFormState::N38Click() {
  if (!EditMode()) {
    ShowMsg("请在订单表格上点右键进入编辑模式后再增加明细商品");
    return;
  }
  if (!FHDQ.Active() || !FHMQ.Active() || FHMQ.IsEmpty()) return;
  PostPending();
  if (Editing(FHDQ)) FHDQ.Post();
  std::set<int> taken;
  int count = 0;
  for (FHDQ.First(); !FHDQ.Eof(); FHDQ.Next()) {
    taken.insert(FHDQ.FieldByName("XH").AsInteger());
    ++count;
  }
  int xh = count + 1;
  while (taken.count(xh)) ++xh;
  FHDQ.Append();
  FHDQ.FieldByName("BH").SetAsInteger(FHMQ.FieldByName("BH").AsInteger());
  FHDQ.FieldByName("XH").SetAsInteger(xh);
  FHDQ.Post();
}

void TSearFormState::N39Click() {
  if (!EditMode() || !Editing(FHDQ)) return;
  const double je = FHDQ.FieldByName("DJ").AsFloat() * FHDQ.FieldByName("SL").AsFloat() +
                    FHDQ.FieldByName("YHJE").AsFloat();
  FHDQ.FieldByName("JE").SetAsFloat(je);
  FHDQ.Post();
}

void TSearFormState::DelMXItemClick() {
  if (FHDQ.Active() && !FHDQ.IsEmpty()) FHDQ.Delete();
}

void TSearFormState::Label4Click() {
  ShowBaseKdgsForm(dm_);
  FillCourierBox();
}

void TSearFormState::PostNameBoxChange() {
  TMainFormState& main = dm_.MainForm();
  main.PostNameBox.SetItemIndex(PostNameBox.ItemIndex());
  dm_.CZPostInfo(PostNameBox.Text(), "SHOW");
}

void TSearFormState::FHMQAfterOpen() {
  if (ColoursOn()) GetColorBZDataSet();
}

void TSearFormState::PostPending() {
  if (FHMQ.Active()) FHMQ.CheckBrowseMode();
}

}  // namespace quillo
