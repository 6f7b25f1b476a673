#pragma once
// A list view in report style without the widget: titled columns, and rows
// each with a check box, a caption (first column) and sub-item texts (the
// columns after it). One row may be selected.
#include <string>
#include <vector>

#include "platform/controls/FormState.h"

namespace quillo {

struct TListColumn {
  std::string Caption;
  int Width = 80;
};

struct TListItem {
  bool Checked = false;
  std::string Caption;
  std::vector<std::string> SubItems;
};

class TListViewState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::ListView; }

  // Set when the form is built.
  std::vector<TListColumn> Columns;
  bool Checkboxes = false;
  bool GridLines = false;
  bool RowSelect = false;
  bool ReadOnly = false;  // captions cannot be edited in place

  const std::vector<TListItem>& Items() const { return items_; }
  int Count() const { return int(items_.size()); }
  // Told as TStateChange::Items; clearing also selects nothing.
  void Clear();
  void AddItem(TListItem item);
  void SetChecked(int index, bool checked);
  // Sub-item sub of row index; a missing one is added with the texts before it empty.
  void SetSubItem(int index, int sub, std::string text);
  // The sub-item's text, empty when the row has none.
  std::string SubItem(int index, int sub) const;

  // The selected row, -1 for none; an index outside the rows selects none.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);

 private:
  std::vector<TListItem> items_;
  int itemIndex_ = -1;
};

}  // namespace quillo
