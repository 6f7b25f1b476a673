// The simple control states of FormState.h: edits, memos, combo boxes,
// check and radio boxes, date pickers.
#include <cmath>

#include "platform/controls/FormState.h"
#include "platform/text/SameText.h"
#include "platform/text/TextLines.h"

namespace quillo {

// Setting the same text sends no change notice; observers hear only real changes. The same holds
// for the other setters below.
void TEditState::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Changed(TStateChange::Value);
}

// ---- notebook ----

void TNotebookState::SetPageIndex(int index) {
  // An index out of range or equal to the current one is ignored silently.
  if (index < 0 || index >= static_cast<int>(pages_.size()) || index == pageIndex_) return;
  pageIndex_ = index;
  Changed(TStateChange::Value);
}

std::string TNotebookState::ActivePage() const {
  // With no pages the result is empty rather than an index into an empty list.
  return pages_.empty() ? std::string() : pages_[static_cast<size_t>(pageIndex_)];
}

// ---- memo ----

void TMemoState::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Changed(TStateChange::Value);
}

// Each call splits the whole memo text into spans again; nothing is cached between calls.
int TMemoLines::Count() const { return static_cast<int>(LineSpans(memo_.Text()).size()); }

// An index out of range yields an empty string, not an error.
std::string TMemoLines::operator[](int index) const {
  const auto spans = LineSpans(memo_.Text());
  if (index < 0 || index >= static_cast<int>(spans.size())) return {};
  const TLineSpan& s = spans[static_cast<size_t>(index)];
  return memo_.Text().substr(s.Start, s.End - s.Start);
}

void TMemoLines::Put(int index, std::string_view line) {
  const auto spans = LineSpans(memo_.Text());
  if (index < 0 || index >= static_cast<int>(spans.size())) return;
  const TLineSpan& s = spans[static_cast<size_t>(index)];
  std::string t = memo_.Text();
  // Only the span's bytes are replaced. The change notice comes from SetText, and only if the text
  // really differs.
  t.replace(s.Start, s.End - s.Start, line);
  memo_.SetText(std::move(t));
}

void TMemoLines::Add(std::string_view line) {
  std::string t = memo_.Text();
  // When the text is empty or already ends with a break, the line is appended with CRLF after it.
  // Otherwise the last line is unterminated, so CRLF goes first. Example: "a" plus "b" gives
  // "a\r\nb"; "a\r\n" plus "b" gives "a\r\nb\r\n".
  if (t.empty() || t.back() == '\r' || t.back() == '\n') {
    t.append(line);
    t.append("\r\n");
  } else {
    t.append("\r\n");
    t.append(line);
  }
  memo_.SetText(std::move(t));
}

void TMemoLines::Clear() { memo_.SetText({}); }

std::vector<std::string> TMemoLines::ToVector() const { return SplitLines(memo_.Text()); }

// ---- combo box ----

void TComboBoxState::SetItems(std::vector<std::string> items) {
  // New items drop the selection and the text, and send an Items notice rather than a Value
  // notice.
  items_ = std::move(items);
  itemIndex_ = -1;
  text_.clear();
  Changed(TStateChange::Items);
}

void TComboBoxState::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Changed(TStateChange::Items);
}

void TComboBoxState::DeleteItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  items_.erase(items_.begin() + index);
  // Deleting the selected item deselects it. A drop-down list also clears its text, while a
  // drop-down keeps what was typed. Items after the deleted one shift down: selected 3, delete 1
  // gives 2.
  if (itemIndex_ == index) {
    itemIndex_ = -1;
    if (style_ == TComboBoxStyle::DropDownList) text_.clear();
  } else if (itemIndex_ > index) {
    --itemIndex_;
  }
  Changed(TStateChange::Items);
}

int TComboBoxState::IndexOf(std::string_view text) const {
  // Returns the first item SameText matches, or -1.
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], text)) return static_cast<int>(i);
  return -1;
}

void TComboBoxState::SetItemIndex(int index) {
  // An index out of range deselects instead of failing.
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  std::string text = index >= 0 ? items_[static_cast<size_t>(index)] : std::string();
  // In a drop-down the text may have been edited, so selecting the same index still restores the
  // item's text. The call is skipped only when the text already matches.
  if (index == itemIndex_ && (style_ == TComboBoxStyle::DropDownList || text == text_)) return;
  itemIndex_ = index;
  text_ = std::move(text);
  Changed(TStateChange::Value);
}

std::string TComboBoxState::Text() const {
  // A drop-down keeps its own text; a drop-down list always derives it from the selected item.
  if (style_ == TComboBoxStyle::DropDown) return text_;
  return itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)] : std::string();
}

void TComboBoxState::SetText(std::string value) {
  const int index = IndexOf(value);
  // A drop-down list only holds item text: text matching no item deselects.
  if (style_ == TComboBoxStyle::DropDownList) {
    SetItemIndex(index);
    return;
  }
  // A drop-down keeps any text and selects the first matching item, or -1 when none matches.
  if (value == text_ && index == itemIndex_) return;
  text_ = std::move(value);
  itemIndex_ = index;
  Changed(TStateChange::Value);
}

// ---- check and radio boxes ----

void TCheckBoxState::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed(TStateChange::Value);
}

void TRadioButtonState::SetCheckedOnly(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed(TStateChange::Value);
}

void TRadioButtonState::SetChecked(bool value) {
  // Checking clears every other radio button of the same group on the form, each through
  // SetCheckedOnly with its own notice. Unchecking, or a button without a form, touches only this
  // one.
  if (value && Form())
    for (TRadioButtonState* other : Form()->RadioGroup(group_))
      if (other != this) other->SetCheckedOnly(false);
  SetCheckedOnly(value);
}

// ---- date picker ----

void TDateTimePickerState::SetDateTime(TDateTime value) {
  // A date-only picker drops the fractional part before comparing, so a time change within the
  // same date sends no notice.
  if (kind_ == TDateTimeKind::Date) value = std::trunc(value);
  if (value == value_) return;
  value_ = value;
  Changed(TStateChange::Value);
}

// The fractional part is dropped whatever the kind.
TDateTime TDateTimePickerState::Date() const { return std::trunc(value_); }

}  // namespace quillo
