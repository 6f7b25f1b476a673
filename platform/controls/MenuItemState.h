#pragma once
// A menu item's state without Qt: caption, check mark (radio items of a
// group exclude each other through their owner's code), visibility, short
// cut, the submenu holding it, its click and, for a submenu, its items.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillo {

struct TMenuItemState {
  explicit TMenuItemState(std::string name = {}, std::string caption = {}, int tag = 0, bool radio = false)
      : Name(std::move(name)), Caption(std::move(caption)), Tag(tag), RadioItem(radio) {}
  std::string Name;
  std::string Caption;
  int Tag = 0;
  bool RadioItem = false;
  bool Checked = false;
  bool Visible = true;
  std::string ShortCut;  // "Ctrl+C"; empty: none
  std::string Parent;    // caption of the submenu holding it; empty: the menu itself
  std::function<void()> OnClick;
  std::vector<TMenuItemState> Items;

  // Runs the click handler; false when there is none.
  bool Click() const {
    if (!OnClick) return false;
    OnClick();
    return true;
  }
};

}  // namespace quillo
