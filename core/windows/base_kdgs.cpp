/*
 * Shows the courier table in an editable grid. The constructor lays out the three columns with a
 * yellow count footer and binds the grid and the navigator to DSKDGS. It then calls FormCreate,
 * which opens KDGSQ and registers the window with the data module. Cell and footer callbacks
 * colour the rows and write the total; FormClose closes KDGSQ, and the destructor drops the
 * registration.
 */
#include "core/windows/base_kdgs.h"

#include "core/state/ProgramNavigator.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/SameText.h"

namespace quillo {

Tbase_kdgsFormState::Tbase_kdgsFormState(TDataModule1& dm) : TFormState("Tbase_kdgsForm"), dm_(dm) {
  SetCaption("寄件快递物流公司");
  BitBtn6.SetCaption("退出");
  SetOnClick("BitBtn6", [this] { BitBtn6Click(); });
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    // The name column is read-only in the grid and carries the row-count footer; the prefix and
    // suffix columns stay editable.
    TGridColumn& name = layout.AddColumn("KDGSName", "快递物流公司名称", 160);
    name.ReadOnly = true;
    name.Footer.ValueType = TFooterValueType::Count;
    layout.AddColumn("KDGSHead", "单号前缀", 100);
    layout.AddColumn("KDGSFoot", "单号后缀", 100);
    layout.FitToWidth = true;
    layout.RowHighlight = true;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
  });
  DBGridEh1.OnGetCellParams = [this](const TGridColumn& c, TCellParams& p) { DBGridEh1GetCellParams(c, p); };
  DBGridEh1.OnGetFooterParams = [this](const TGridColumn& c, TFooterParams& p) { DBGridEh1GetFooterParams(c, p); };
  DBGridEh1.SetLiveFooters(true);
  DBGridEh1.SetDataSource(&dm_.DSKDGS);
  SetUpProgramNavigator(DBNavPlus1, &dm_.DSKDGS, {nbInsert, nbDelete, nbPost});
  FormCreate();
}

Tbase_kdgsFormState::~Tbase_kdgsFormState() {
  // The reference is cleared only while it still points at this window, so a newer window's
  // registration survives.
  if (dm_.Windows().base_kdgsForm == this) dm_.Windows().base_kdgsForm = nullptr;
}

void Tbase_kdgsFormState::FormCreate() {
  dm_.OpenTable(dm_.KDGSQ, dm_.DatabasePath(), "kdgs", "", "", false);
  dm_.Windows().base_kdgsForm = this;
}

void Tbase_kdgsFormState::FormClose() { dm_.KDGSQ.Close(); }

void Tbase_kdgsFormState::DBGridEh1GetCellParams(const TGridColumn&, TCellParams& params) {
  TField* bz = dm_.KDGSQ.FindField("BZ");
  // BZ is read from KDGSQ's current record. A table without a BZ field, or any value other than
  // exactly "Y", gives the plain window colour.
  params.Background = bz && bz->AsString() == "Y" ? kDefaultCourierColor : clWindow;
}

void Tbase_kdgsFormState::DBGridEh1GetFooterParams(const TGridColumn& column, TFooterParams& params) {
  // The count footer's value is a double and is truncated here, so 12 rows give "合计:12". Other
  // columns' footers are left alone.
  if (SameText(column.FieldName, "KDGSName")) params.Text = "合计:" + std::to_string(int(column.Footer.Value));
}

void ShowBaseKdgsForm(TDataModule1& dm) {
  Tbase_kdgsFormState form(dm);
  ShowModal(form);
}

}  // namespace quillo
