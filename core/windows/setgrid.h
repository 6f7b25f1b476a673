#pragma once
// The column-layout dialog TsetgridForm ("表格样式设置") and SetDbGrid, which
// shows it for a data grid: one row per column (shown or not, field name,
// title, width, read-only "Y"/"N") and the grid's row height; OK writes the
// rows back into the grid's layout.
#include <string>

#include "platform/data/DBGridState.h"
#include "platform/controls/FormState.h"
#include "platform/controls/ListViewState.h"

namespace quillo {

class TsetgridFormState : public TFormState {
 public:
  // The sub-items of a row, after its check box.
  enum { kFieldName = 0, kTitle = 1, kWidth = 2, kReadOnly = 3 };

  TsetgridFormState();

  TListViewState ListView1{this, "ListView1"};
  TEditState ShowEdit{this, "ShowEdit"};
  TEditState WidthEdit{this, "WidthEdit"};
  TCheckBoxState ReadCB{this, "ReadCB"};
  TEditState RowHeightEdit{this, "RowHeightEdit"};
  TButtonState LbButton1{this, "LbButton1"};  // OK
  TButtonState BitBtn1{this, "BitBtn1"};      // Cancel

  // Selects the first row and shows it.
  void FormShow() override;
  // The selected row's title, width and read-only state into the edits.
  void ListView1Click();
  // The edits into the selected row; nothing without one.
  void ShowEditChange();
  void WidthEditChange();
  void ReadCBClick();
  // Lets backspace, "." and the digits pass; any other key becomes 0 (discarded).
  void WidthEditKeyPress(TControlState& sender, char32_t& key);
};

// Shows the dialog for grid; on OK every row goes back into its column in
// order (visibility, title, width, read-only), then the row height (0: the
// grid's default). A width or row height that is not a whole number raises
// EConvertError there, the rows before it already applied.
void SetDbGrid(TDBGridState& grid);

}  // namespace quillo
