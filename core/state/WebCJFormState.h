#pragma once
// The collection browser window's state: its toolbar, the settings pages of
// the batch operations, and what other windows read: the seller found on
// the last list page, the item snapshot ids and merchant codes of the
// sold-items pages (parallel lists), and the batch-shipping filters. The
// browsers themselves and the window's handlers live in
// integration/browser/WebCJForm.h.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/FormState.h"

namespace quillo {

inline constexpr const char* kMaximizeCaption = " 最大化 ";
inline constexpr const char* kRestoreCaption = " 恢  复 ";

class TWebCJFormState : public TFormState {
 public:
  TWebCJFormState();

  std::string SellerNick;
  std::vector<std::string> PageSnapshotIds;
  std::vector<std::string> PageMerchantCodes;

  // ---- toolbar "批量采集工具条" ----
  TButtonState PreTBItem{this, "PreTBItem"};
  TButtonState NextTBItem{this, "NextTBItem"};
  TButtonState RefTBItem{this, "RefTBItem"};
  TButtonState MaxTBItem{this, "MaxTBItem"};
  TButtonState CloseTBItem{this, "CloseTBItem"};
  TButtonState CJTBItem{this, "CJTBItem"};
  TButtonState DownDDItem{this, "DownDDItem"};
  TButtonState FHTBItem{this, "FHTBItem"};
  TButtonState CJSPTBItem{this, "CJSPTBItem"};
  TButtonState ViewDataItem{this, "ViewDataItem"};
  std::vector<TButtonState*> ToolbarItems();
  // Control hints (tool tips), by control name.
  std::vector<std::pair<std::string, std::string>> Hints;

  // ---- settings pages ----
  TNotebookState PageControl1{this, "PageControl1", {"TabSheet1", "TabSheet4", "TabSheet2", "TabSheet3"}};
  std::vector<std::string> PageCaptions{"订单批量采集设置", "供销平台", "商品标题采集", "订单批量发货设置"};
  TComboBoxState CJBox{this, "CJBox", TComboBoxStyle::DropDownList};
  TCheckBoxState CB1{this, "CB1"};
  TCheckBoxState CB2{this, "CB2"};
  TCheckBoxState CB3{this, "CB3"};
  TComboBoxState CJFXBox{this, "CJFXBox", TComboBoxStyle::DropDownList};
  TCheckBoxState CB1FX{this, "CB1FX"};
  TCheckBoxState SPCJBox{this, "SPCJBox"};
  TComboBoxState HHEdit{this, "HHEdit", TComboBoxStyle::DropDownList};
  TCheckBoxState FH_CB2{this, "FH_CB2"};
  TCheckBoxState FH_CB3{this, "FH_CB3"};
  TCheckBoxState FH_CB4{this, "FH_CB4"};
  TCheckBoxState FH_CB5{this, "FH_CB5"};

  // ---- window state ----
  // 1: WebB1 is the active browser, 2: WebB2.
  int ActiveBrowser = 1;
  bool Maximized = false;
  // Page-load progress for the status bar's progress bar ((0, 0) at the end).
  int Progress = 0;
  int ProgressMax = 0;
  // The window's place on the screen (the view keeps it current), for
  // windows placed over it.
  struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
  };
  TBounds Bounds;
  // The view hears these: the active browser (or, for 0, the hidden browser
  // over the whole client area) comes to the front, the
  // window is maximised or restored, the progress moved, the window hides.
  std::function<void(int browser)> OnBringToFront;
  std::function<void(bool maximized)> OnMaximize;
  std::function<void()> OnProgress;
  std::function<void()> OnHide;
  // The window's own handlers (integration/browser/WebCJForm.h) run here.
  std::function<void()> OnFormShow;
  std::function<void()> OnFormClose;
  void FormShow() override {
    if (OnFormShow) OnFormShow();
  }
  void FormClose() override {
    if (OnFormClose) OnFormClose();
  }
};

}  // namespace quillo
