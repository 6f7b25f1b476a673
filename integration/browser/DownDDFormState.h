#pragma once
// The download window's controls: the list of handled orders, the log, the
// status line, the two progress bars, the buttons and the options. The
// browsers DownWeb and DownYZWeb are not controls here: the view holds them
// (small boxes behind the list) and the form drives them through their port;
// the view hears where each should stand.
#include <functional>

#include "platform/controls/FormState.h"
#include "platform/controls/ListViewState.h"

namespace quillo {

class TDataModule1;
class TWebCJFormState;

inline constexpr const char* kDownDDCaption = "高效下载淘宝订单数据";
inline constexpr const char* kStartCaption = "下载订单";
inline constexpr const char* kStopCaption = "终止下载";
inline constexpr const char* kReadyText = "准备就绪...";

class TDownDDFormState : public TFormState {
 public:
  TDownDDFormState();

  // Who opened the window: the data module and the collection browser
  // window (its shop user and item lists); the view builds the form over them.
  TDataModule1* DataModule = nullptr;
  TWebCJFormState* WebCJ = nullptr;

  TLabelState CurUserLab{this, "CurUserLab"};
  TListViewState DDListView{this, "DDListView"};
  TMemoState CJLogMemo{this, "CJLogMemo"};
  TLabelState ZTLab{this, "ZTLab"};
  TProgressBarState ProgressBar1{this, "ProgressBar1"};
  TProgressBarState ProgressBar2{this, "ProgressBar2"};
  TButtonState AutoBitBtn{this, "AutoBitBtn"};
  TButtonState ReDownBtn{this, "ReDownBtn"};
  TCheckBoxState HDFKBox{this, "HDFKBox"};
  TCheckBoxState TKBox{this, "TKBox"};
  TCheckBoxState CustSearCHK{this, "CustSearCHK"};
  TButtonState SearShowBtn{this, "SearShowBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  // Where the browsers stand: over the list area (true) or as their small
  // boxes (false). The view moves them when told.
  bool DownWebShown = false;
  bool DownYZWebShown = false;
  std::function<void()> OnBrowsersMoved;
  void ShowDownWeb(bool shown);
  void ShowDownYZWeb(bool shown);

  // The window's own handlers (integration/browser/DownDD.h) run here.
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
