#pragma once
// The batch SMS window TSMSSendPLForm: one notice per ticked order of the
// order list (its ScanQ), each filled from the order, sent to the order's
// mobile and logged; a delivered notice marks the order YSMS.
#include "platform/data/DataSet.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;

inline constexpr const char* kSmsDelivered = "发送短信成功";

class TSMSSendPLFormState : public TFormState {
 public:
  // orders: the list's ScanQ, open on the ticked orders.
  TSMSSendPLFormState(TDataModule1& dm, TDataSet& orders);

  TLabelState Label1{this, "Label1"};  // 短信内容：
  TMemoState NRMemo{this, "NRMemo"};
  TLabelState Label4{this, "Label4"};  // the character counter
  TLabelState Label2{this, "Label2"};  // 发送日志：
  TMemoState LogMemo{this, "LogMemo"};
  TLabelState Label3{this, "Label3"};  // the length hint
  TButtonState SendSMSBtn{this, "SendSMSBtn"};
  TButtonState ExitBtn{this, "ExitBtn"};

  void SendSMSBtnClick();

 private:
  TDataModule1& dm_;
  TDataSet& orders_;
};

}  // namespace quillo
