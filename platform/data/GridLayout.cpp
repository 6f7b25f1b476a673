/*
 * Finds a layout's columns by field name without regard to case, appends columns and lists the
 * visible ones. It also builds the text the grid shows for a cell value and for a footer.
 */
#include "platform/data/GridLayout.h"

#include "platform/text/DateTime.h"
#include "platform/data/Fields.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/NumberText.h"
#include "platform/text/SameText.h"

namespace quillo {

int TGridLayout::IndexOfField(std::string_view fieldName) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (SameText(Columns[i].FieldName, fieldName)) return int(i);
  return -1;
}

TGridColumn* TGridLayout::ColumnByField(std::string_view fieldName) {
  const int i = IndexOfField(fieldName);
  return i < 0 ? nullptr : &Columns[size_t(i)];
}

const TGridColumn* TGridLayout::ColumnByField(std::string_view fieldName) const {
  const int i = IndexOfField(fieldName);
  return i < 0 ? nullptr : &Columns[size_t(i)];
}

TGridColumn& TGridLayout::AddColumn(std::string fieldName, std::string title, int width) {
  // The returned reference is invalidated when a later AddColumn makes Columns reallocate.
  TGridColumn& c = Columns.emplace_back();
  c.FieldName = std::move(fieldName);
  c.Title = std::move(title);
  c.Width = width;
  return c;
}

std::vector<int> TGridLayout::VisibleColumns() const {
  std::vector<int> shown;
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Visible) shown.push_back(int(i));
  return shown;
}

bool TGridLayout::HasFooters() const {
  for (const TGridColumn& c : Columns)
    if (c.Footer.ValueType != TFooterValueType::None) return true;
  return false;
}

std::string CellText(const TGridColumn& column, const TField& field) {
  if (field.IsNull()) return {};
  // The mask takes precedence over any display format, and a value whose text is empty stays empty
  // even when masked.
  if (!column.MaskText.empty()) return field.AsString().empty() ? std::string() : column.MaskText;
  if (column.DisplayFormat.empty()) return field.AsString();
  if (IsNumberType(field.DataType())) return FormatFloat(column.DisplayFormat, field.AsFloat());
  switch (field.DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: return FormatDateTime(column.DisplayFormat, field.AsDateTime());
    default: return field.AsString();
  }
}

std::string FooterText(const TGridColumn& column) {
  const TColumnFooter& f = column.Footer;
  switch (f.ValueType) {
    case TFooterValueType::None: return {};
    case TFooterValueType::StaticText: return f.Text;
    case TFooterValueType::Count:
      // Without a picture the count is cut to a whole number: 42.0 gives "42".
      return f.DisplayFormat.empty() ? IntToStr(int64_t(f.Value)) : FormatFloat(f.DisplayFormat, f.Value);
    case TFooterValueType::Sum: {
      // The footer's picture is tried first, then the column's, then plain FloatToStr.
      const std::string& picture = f.DisplayFormat.empty() ? column.DisplayFormat : f.DisplayFormat;
      return picture.empty() ? FloatToStr(f.Value) : FormatFloat(picture, f.Value);
    }
  }
  return {};
}

// "#,##0.00" passes, while "0%" and the empty picture do not.
bool IsPlainNumberPicture(std::string_view picture) {
  if (picture.empty()) return false;
  for (char c : picture)
    if (c != '0' && c != '#' && c != '.' && c != ',') return false;
  return true;
}

}  // namespace quillo
