/*
 * OK closes the window with mrOk and Exit with mrCancel; Memo1 keeps the text for the caller.
 */
#include "core/windows/SMSNR.h"

namespace quillo {

TSMSNRFormState::TSMSNRFormState() : TFormState("TSMSNRForm") {
  SetCaption("短信内容");
  Label1.SetCaption("请输入短信内容：短信内容单条最大支持300字符，但计费按每67字符一条信息计费！");
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("退出");
  SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
}

}  // namespace quillo
