#include "core/state/WebCJFormState.h"

namespace quillo {

TWebCJFormState::TWebCJFormState() : TFormState("TWebCJForm") {
  SetCaption("批量采集浏览器");
  FH_CB2.SetCaption("已打印的订单");
  FH_CB3.SetCaption("有指定物流公司的订单");
  FH_CB4.SetCaption("有运单号的订单");
  FH_CB5.SetCaption("未发货的订单");
  for (TCheckBoxState* box : {&FH_CB2, &FH_CB3, &FH_CB4, &FH_CB5}) box->SetChecked(true);
}

}  // namespace quillo
