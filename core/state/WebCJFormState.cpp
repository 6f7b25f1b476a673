/*
 * Fills the collection browser's state with its captions, hints and starting settings, which the
 * window and its handlers read by control name. Each combo box starts on its first item, automatic
 * page turning is on for both collection pages, and all four batch-shipping filters start checked.
 */
#include "core/state/WebCJFormState.h"

namespace quillo {

TWebCJFormState::TWebCJFormState() : TFormState("TWebCJForm") {
  SetCaption("批量采集浏览器");
  PreTBItem.SetCaption(" 后  退 ");
  NextTBItem.SetCaption(" 前  进 ");
  RefTBItem.SetCaption(" 刷  新 ");
  MaxTBItem.SetCaption(kMaximizeCaption);
  CloseTBItem.SetCaption(" 退  出 ");
  CJTBItem.SetCaption("批量采集");
  DownDDItem.SetCaption("下载订单");
  FHTBItem.SetCaption("批量发货");
  CJSPTBItem.SetCaption("采集标题");
  ViewDataItem.SetCaption("查看数据");
  // Pairs of control name and hint text; the names must match the controls' names given in the
  // header.
  Hints = {{"CJTBItem", "订单批量页面采集订单，默认只采集未发货的订单"},
           {"FHTBItem", "订单批量发货"},
           {"CJSPTBItem", "批量采集商品标题"},
           {"CB2", "不采集货到付款的订单"},
           {"CB3", "不采集买家已付款但未发货的退款中的订单"}};

  CJBox.SetItems({"直接采集买家已付款订单", "自定义(需从淘宝页面上搜索)"});
  CJBox.SetItemIndex(0);
  CB1.SetCaption("采集时自动向后翻页");
  CB1.SetChecked(true);
  CB2.SetCaption("排除货到付款订单");
  CB3.SetCaption("排除退款中订单");
  CJFXBox.SetItems({"直接采集等侍发货的采购单", "直接采集等侍付款的采购单", "自定义(需从分销平台上搜索)"});
  CJFXBox.SetItemIndex(0);
  CB1FX.SetCaption("采集时自动向后翻页");
  CB1FX.SetChecked(true);
  SPCJBox.SetCaption("自动将");
  HHEdit.SetItems({"货号", "ISBN编号"});
  HHEdit.SetItemIndex(0);

  FH_CB2.SetCaption("已打印的订单");
  FH_CB3.SetCaption("有指定物流公司的订单");
  FH_CB4.SetCaption("有运单号的订单");
  FH_CB5.SetCaption("未发货的订单");
  for (TCheckBoxState* box : {&FH_CB2, &FH_CB3, &FH_CB4, &FH_CB5}) box->SetChecked(true);
}

// Pointers into this object in toolbar order, valid only while this state lives.
std::vector<TButtonState*> TWebCJFormState::ToolbarItems() {
  return {&PreTBItem, &NextTBItem, &RefTBItem, &MaxTBItem, &CloseTBItem,
          &CJTBItem,  &DownDDItem, &FHTBItem,  &CJSPTBItem, &ViewDataItem};
}

}  // namespace quillo
