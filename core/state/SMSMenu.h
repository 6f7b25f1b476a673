#pragma once
// The pop-up menu SMSMBPop of the two SMS template memos: "插入短信变量"
// with the six placeholders (N2-N7), then cut, copy and paste, and select
// all (N12). The Qt window builds its menu from this state and tells which
// memo it opened on; the placeholder items put their text on the clipboard
// and the window pastes it at that memo's caret.
#include <array>
#include <functional>
#include <string>

#include "platform/controls/MenuItemState.h"

namespace quillo {

inline constexpr std::array<const char*, 6> kSmsVariables = {"[收件人单位]", "[收件人姓名]", "[寄件人单位]",
                                                              "[寄件人姓名]", "[快递公司]",   "[快递单号]"};

struct TSMSMenuState {
  TSMSMenuState() {
    for (std::size_t i = 0; i < kSmsVariables.size(); ++i) {
      TMenuItemState item("N" + std::to_string(i + 2), kSmsVariables[i]);
      item.Parent = N1.Caption;
      N1.Items.push_back(std::move(item));
    }
  }
  TMenuItemState N1{"N1", "插入短信变量"};  // N2-N7 in its Items
  TMenuItemState N9{"N9", "剪切"};
  TMenuItemState N10{"N10", "复制"};
  TMenuItemState N11{"N11", "粘贴"};
  TMenuItemState N12{"N12", "全选"};
  // The memo the menu was last opened on ("HFMBMemo" or "FHMBMemo").
  std::string PopupComponent = "HFMBMemo";
  // The window's: paste the clipboard at that memo's caret, select all of it.
  std::function<void()> PasteAtCaret;
  std::function<void()> SelectAll;
};

}  // namespace quillo
