#pragma once
// What a data grid shows, without the widget: its columns in order (field,
// title, width, visibility, editing, display format, footer) and the grid's
// own options (row and title height, frozen columns, row select, footer
// colour). The column-layout dialog, the stored layouts and the spreadsheet
// export work on this; the grid widget draws it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Color.h"

namespace quillo {

class TField;

enum class TFooterValueType { None, Sum, Count, StaticText };

struct TColumnFooter {
  TFooterValueType ValueType = TFooterValueType::None;
  std::string Text;           // StaticText
  // Picture of a sum or count (FormatFloat): "0.00", or "合计:0 条" for a
  // count shown inside text. Empty: a sum as the column shows numbers, a
  // count as a whole number.
  std::string DisplayFormat;
  double Value = 0;           // the last sum or count taken
};

enum class TGridAlignment { Default, Left, Center, Right };

struct TGridColumn {
  std::string FieldName;
  std::string Title;  // empty: the field name
  int Width = 64;     // pixels
  bool Visible = true;
  bool ReadOnly = false;
  // A Boolean field shows a check box; false shows its text.
  bool CheckBox = true;
  // Default: numbers right, check boxes centred, other values left.
  TGridAlignment Alignment = TGridAlignment::Default;
  TGridAlignment TitleAlignment = TGridAlignment::Default;  // Default: left
  std::string TitleHint;
  // Picture of numbers (FormatFloat, "0.00") or dates (FormatDateTime).
  std::string DisplayFormat;
  // Not empty: a value shows as this text ("****" for a password), so the
  // column never shows what is stored; make such a column ReadOnly.
  std::string MaskText;
  // Choices of a drop-down editor; empty: a plain edit.
  std::vector<std::string> PickList;
  int DropDownRows = 7;
  bool DropDownOnEntry = false;  // the list opens as soon as the editor does
  TColumnFooter Footer;

  const std::string& Caption() const { return Title.empty() ? FieldName : Title; }
};

struct TGridLayout {
  std::vector<TGridColumn> Columns;
  int RowHeight = 0;    // 0: the grid's default height
  int TitleHeight = 0;  // 0: the grid's default height
  // Leading visible columns that stay in view when the grid scrolls sideways.
  int FrozenCols = 0;
  bool RowSelect = false;  // whole rows are selected; no in-place editing
  bool RowHighlight = false;  // the current row is tinted; cells still edit in place
  bool ReadOnly = false;   // nothing can be edited, check boxes included
  bool Indicator = true;   // the marker column of the current row
  bool ColumnsResizable = true;
  bool ColumnsMovable = true;
  bool TitleButtons = false;  // titles look clickable (the window sorts)
  bool FitToWidth = false;    // column widths scaled to fill the grid's width
  bool EnterAsTab = false;    // Enter moves to the next cell as Tab does
  bool FindDialog = false;    // Ctrl+F opens the grid's find dialog
  int FooterRowCount = 0;     // 0 or 1
  TColor FooterColor = clWindow;

  // Place of the column showing the field (name without regard to case); -1 when none.
  int IndexOfField(std::string_view fieldName) const;
  TGridColumn* ColumnByField(std::string_view fieldName);
  const TGridColumn* ColumnByField(std::string_view fieldName) const;
  TGridColumn& AddColumn(std::string fieldName, std::string title = {}, int width = 64);
  // Places of the visible columns, in order.
  std::vector<int> VisibleColumns() const;
  bool HasFooters() const;
};

// The text a grid shows for the field's value in column: numbers and dates
// by the column's display format, Booleans "True"/"False", memos whole; the
// empty text for a field without a value.
std::string CellText(const TGridColumn& column, const TField& field);

// The footer's text for its value: a sum or count by its picture, else the
// way the column shows numbers; the static text; nothing for None.
std::string FooterText(const TGridColumn& column);

// Whether a picture only places digits ("0.00", "#,##0"): the same picture
// then suits a spreadsheet's number format.
bool IsPlainNumberPicture(std::string_view picture);

}  // namespace quillo
