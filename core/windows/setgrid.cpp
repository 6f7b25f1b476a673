/*
 * Edits a data grid's column layout in a modal dialog. SetDbGrid fills the list with one row per
 * column and fills the row-height edit. Selecting a row copies it into the edits, and each change
 * in the edits or the check box writes straight back into the selected row, so the list holds the
 * current values. On OK, SetDbGrid reads the rows back into the layout column by column, then the
 * row height.
 */
#include "core/windows/setgrid.h"

#include "platform/ports/DialogPort.h"
#include "platform/text/IntegerText.h"

namespace quillo {

TsetgridFormState::TsetgridFormState() : TFormState("TsetgridForm") {
  SetCaption("表格样式设置");
  ListView1.Columns = {{"是否显示", 64}, {"表格列名称", 110}, {"显示列名称", 130}, {"宽度", 56}, {"只读", 48}};
  ListView1.Checkboxes = true;
  ListView1.GridLines = true;
  ListView1.RowSelect = true;
  ListView1.ReadOnly = true;
  ReadCB.SetCaption("只读");
  LbButton1.SetCaption("确定");
  BitBtn1.SetCaption("取消");
  SetOnClick("ListView1", [this] { ListView1Click(); });
  SetOnClick("ReadCB", [this] { ReadCBClick(); });
  SetOnClick("LbButton1", [this] { SetModalResult(mrOk); });
  SetOnClick("BitBtn1", [this] { SetModalResult(mrCancel); });
  // The edits' change events: whoever changes the text, as the platform's edits do.
  ShowEdit.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Value) ShowEditChange();
  });
  WidthEdit.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Value) WidthEditChange();
  });
}

void TsetgridFormState::FormShow() {
  // With no rows nothing is selected, and the edits keep their text.
  if (ListView1.Count() == 0) return;
  ListView1.SetItemIndex(0);
  ListView1Click();
}

void TsetgridFormState::ListView1Click() {
  const int row = ListView1.ItemIndex();
  // With no selection (-1), the edits stay unchanged.
  if (row < 0) return;
  // Read the row first: showing the title writes it back into the row at once.
  const std::string title = ListView1.SubItem(row, kTitle);
  const std::string width = ListView1.SubItem(row, kWidth);
  // Only an exact "Y" counts as read-only.
  const bool readOnly = ListView1.SubItem(row, kReadOnly) == "Y";
  ShowEdit.SetText(title);
  WidthEdit.SetText(width);
  ReadCB.SetChecked(readOnly);
}

void TsetgridFormState::ShowEditChange() {
  const int row = ListView1.ItemIndex();
  if (row >= 0) ListView1.SetSubItem(row, kTitle, ShowEdit.Text());
}

void TsetgridFormState::WidthEditChange() {
  const int row = ListView1.ItemIndex();
  if (row >= 0) ListView1.SetSubItem(row, kWidth, WidthEdit.Text());
}

void TsetgridFormState::ReadCBClick() {
  const int row = ListView1.ItemIndex();
  if (row >= 0) ListView1.SetSubItem(row, kReadOnly, ReadCB.Checked() ? "Y" : "N");
}

void TsetgridFormState::WidthEditKeyPress(TControlState&, char32_t& key) {
  if (key == U'\b' || key == U'.' || (key >= U'0' && key <= U'9')) return;
  key = 0;
}

void SetDbGrid(TDBGridState& grid) {
  TsetgridFormState form;
  form.ListView1.Clear();
  for (const TGridColumn& column : grid.Layout().Columns) {
    // The check box carries Visible, and the sub-items follow kFieldName..kReadOnly. A visible,
    // editable "SPJC" column 120 wide, titled "对应商品简称", becomes a checked row {"SPJC", "对应商品简称",
    // "120", "N"}.
    form.ListView1.AddItem({column.Visible, "",
                            {column.FieldName, column.Caption(), std::to_string(column.Width),
                             column.ReadOnly ? "Y" : "N"}});
  }
  form.RowHeightEdit.SetText(std::to_string(grid.Layout().RowHeight));
  // Cancel leaves the grid's layout untouched.
  if (ShowModal(form) != mrOk) return;
  const std::vector<TListItem>& rows = form.ListView1.Items();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TListItem& row = rows[i];
    // A missing sub-item reads as an empty string.
    const auto sub = [&row](int k) { return k < int(row.SubItems.size()) ? row.SubItems[k] : std::string(); };
    // Every row is applied on its own, in the order of its values: a width
    // that will not read stops here with what came before it in force.
    grid.EditLayout([&](TGridLayout& layout) {
      // Rows past the layout's current column count are ignored.
      if (i >= layout.Columns.size()) return;
      TGridColumn& column = layout.Columns[i];
      column.Visible = row.Checked;
      // An untouched title stays as it was (empty: the field name shows).
      if (sub(TsetgridFormState::kTitle) != column.Caption()) column.Title = sub(TsetgridFormState::kTitle);
    });
    // The width is converted between the two layout edits, so a row's visibility and title are
    // already applied when its own width fails to convert.
    const int width = StrToInt(sub(TsetgridFormState::kWidth));
    grid.EditLayout([&](TGridLayout& layout) {
      if (i >= layout.Columns.size()) return;
      layout.Columns[i].Width = width;
      // Only "Y" sets read-only; anything else clears it.
      layout.Columns[i].ReadOnly = sub(TsetgridFormState::kReadOnly) == "Y";
    });
  }
  // The row height goes last, so it is applied only if every width converted.
  const int rowHeight = StrToInt(form.RowHeightEdit.Text());
  grid.EditLayout([rowHeight](TGridLayout& layout) { layout.RowHeight = rowHeight; });
}

}  // namespace quillo
