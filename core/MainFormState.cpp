/*
 * Sets the main window's starting state: the payment choices, the hidden order values, the line
 * grid's footers, the captions of the collection option boxes and the default quantity unit.
 */
#include "core/MainFormState.h"

namespace quillo {

TMainFormState::TMainFormState() : TFormState("TMainForm") {
  // FKBox is a drop-down list, so the payment choice is always one of these four items.
  FKBox.SetItems({"现付", "月结", "到付", "其它"});

  for (TEditState* hidden : {&DASOURCEEdit, &WEBUSEREdit, &BZCOLOREdit, &KFNAMEEdit, &SendTypeEdit,
                             &ALLYHJEEdit, &FKDateEdit, &ZTEdit, &JEEdit})
    hidden->SetVisible(false);

  DBGridEh1.AddFooter("XH", TFooterValueType::StaticText, "合计：");
  for (const char* summed : {"SL", "YHJE", "JE"}) DBGridEh1.AddFooter(summed, TFooterValueType::Sum);
  DBGridEh1.SetLiveFooters(true);

  IECCB1.SetCaption("自动将买家昵称作为单位名称进行采集");
  IECCB2.SetCaption("启动时从网页复制的内容中自动采集");
  IECCB3.SetCaption("保存快递单时重复订单号提醒操作");
  IECCB4.SetCaption("商品数量");
  IECCB5.SetCaption("件内详情采用商品简称(需设置简称)");
  IECCB6.SetCaption("发货单明细商品名称采用商品简称");
  IECCB7.SetCaption("商品属性(如颜色尺寸套餐等)");
  IECCB8.SetCaption("在支持批量采集的页面中只采集首条");
  IECCB9.SetCaption("非默认发货人时不采集买家昵称(代理发货)");
  IECCB10.SetCaption("商品单价");
  IECCB11.SetCaption("商品标题");
  IECCB12.SetCaption("使用从卖家备注中提取客服名称");
  IECCB13.SetCaption("商品编码");
  NJDWEdit.SetText("件");
}

}  // namespace quillo
