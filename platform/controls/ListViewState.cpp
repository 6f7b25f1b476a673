/*
 * Keeps a report-style list view's rows and its selected row, and tells observers of each actual
 * change: row edits as TStateChange::Items, selection as TStateChange::Value. Setters given a row
 * index outside the rows do nothing, and a setter that would store the value already there
 * notifies no one.
 */
#include "platform/controls/ListViewState.h"

namespace quillo {

void TListViewState::Clear() {
  items_.clear();
  itemIndex_ = -1;
  Changed(TStateChange::Items);
}

void TListViewState::AddItem(TListItem item) {
  items_.push_back(std::move(item));
  Changed(TStateChange::Items);
}

void TListViewState::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Count() || items_[index].Checked == checked) return;
  items_[index].Checked = checked;
  Changed(TStateChange::Items);
}

void TListViewState::SetSubItem(int index, int sub, std::string text) {
  if (index < 0 || index >= Count() || sub < 0) return;
  std::vector<std::string>& subs = items_[index].SubItems;
  // Growing the vector fills the sub-items before sub with empty texts: sub 2 on a row with one
  // sub-item leaves three.
  if (int(subs.size()) <= sub) subs.resize(sub + 1);
  if (subs[sub] == text) return;
  subs[sub] = std::move(text);
  Changed(TStateChange::Items);
}

std::string TListViewState::SubItem(int index, int sub) const {
  if (index < 0 || index >= Count() || sub < 0 || sub >= int(items_[index].SubItems.size())) return {};
  return items_[index].SubItems[sub];
}

void TListViewState::SetItemIndex(int index) {
  if (index < 0 || index >= Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed(TStateChange::Value);
}

}  // namespace quillo
