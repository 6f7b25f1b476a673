#pragma once
// The main window's report pop-up menu PrintMenu: "报表预览" (Nview) and
// "报表编辑" (Nedit) hold one item per shown report of the category the
// printing road's showmenu last filled them with; "报表配置" (Nsetup) opens
// the template list. The Qt window builds its menu from this state.
#include "platform/controls/MenuItemState.h"

namespace quillo {

struct TPrintMenuState {
  TMenuItemState Nview{"Nview", "报表预览"};
  TMenuItemState Nedit{"Nedit", "报表编辑"};
  TMenuItemState Nsetup{"Nsetup", "报表配置"};
};

}  // namespace quillo
