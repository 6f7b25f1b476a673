#pragma once
// The SMS window TSMSSendSingleForm: one text to numbers typed by hand,
// without placeholders.
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;

class TSMSSendSingleFormState : public TFormState {
 public:
  explicit TSMSSendSingleFormState(TDataModule1& dm);

  TLabelState Label1{this, "Label1"};  // 对方手机号：
  TMemoState MobiMemo{this, "MobiMemo"};
  TLabelState Label5{this, "Label5"};  // 如有多个手机号请以半角逗号隔开
  TLabelState Label2{this, "Label2"};  // 短信内容：
  TMemoState NRMemo{this, "NRMemo"};
  TLabelState Label4{this, "Label4"};  // the character counter
  TLabelState Label3{this, "Label3"};  // 发送日志：
  TMemoState LogMemo{this, "LogMemo"};
  TLabelState Label6{this, "Label6"};  // the length hint
  TButtonState SendSMSBtn{this, "SendSMSBtn"};
  TButtonState ExitBtn{this, "ExitBtn"};

  void SendSMSBtnClick();

 private:
  TDataModule1& dm_;
};

}  // namespace quillo
