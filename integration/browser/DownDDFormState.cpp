/*
 * Sets up the download window's captions, list columns and initial visibility, and records where
 * each browser should stand, telling the view through OnBrowsersMoved.
 */
#include "integration/browser/DownDDFormState.h"

namespace quillo {

TDownDDFormState::TDownDDFormState() : TFormState("TDownDDForm") {
  SetCaption(kDownDDCaption);
  CurUserLab.SetCaption("无用户");
  // The order id is each row's caption; the other four columns are sub-items 0 to 3, which the
  // form reads and writes by those indexes.
  DDListView.Columns = {{"订单编号", 140}, {"成交时间", 140}, {"买家昵称", 120}, {"订单状态", 120}, {"下载状态", 90}};
  DDListView.GridLines = true;
  DDListView.RowSelect = true;
  DDListView.ReadOnly = true;
  ZTLab.SetCaption(kReadyText);
  ProgressBar2.SetVisible(false);
  AutoBitBtn.SetCaption(kStartCaption);
  ReDownBtn.SetCaption("重新下载失败的订单");
  ReDownBtn.SetVisible(false);
  HDFKBox.SetCaption("货到付款订单不下载");
  TKBox.SetCaption("退款中订单不下载");
  CustSearCHK.SetCaption("使用自定义搜索");
  SearShowBtn.SetCaption("自定义搜索");
  CloseBtn.SetCaption("退出");
}

void TDownDDFormState::ShowDownWeb(bool shown) {
  DownWebShown = shown;
  if (OnBrowsersMoved) OnBrowsersMoved();
}

void TDownDDFormState::ShowDownYZWeb(bool shown) {
  DownYZWebShown = shown;
  if (OnBrowsersMoved) OnBrowsersMoved();
}

}  // namespace quillo
