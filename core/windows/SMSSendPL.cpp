/*
 * Sends one SMS per order row. Each row's notice is built from the memo template by GetSMSNR and
 * sent to the row's SMobile. Each send is logged with the order ID, nickname and phone, and the
 * row is marked YSMS on delivery. The memo starts from the main form's HFMBMemo text.
 */
#include "core/windows/SMSSendPL.h"

#include "core/datamodule/DataM.h"
#include "core/text/qmvfun.h"
#include "core/windows/SMSCounter.h"

namespace quillo {

TSMSSendPLFormState::TSMSSendPLFormState(TDataModule1& dm, TDataSet& orders)
    : TFormState("TSMSSendPLForm"), dm_(dm), orders_(orders) {
  SetCaption("批量发送短信");
  Label1.SetCaption("短信内容：");
  Label2.SetCaption("发送日志：");
  Label3.SetCaption(kSmsHint);
  SendSMSBtn.SetCaption("开始发送");
  ExitBtn.SetCaption("退出");
  FollowSMSCharCount(NRMemo, Label4);
  NRMemo.SetText(dm_.MainForm().HFMBMemo.Text());
  SetOnClick("SendSMSBtn", [this] { SendSMSBtnClick(); });
  SetOnClick("ExitBtn", [this] { SetModalResult(mrCancel); });
}

void TSMSSendPLFormState::SendSMSBtnClick() {
  // With an inactive data set nothing is sent, yet the done message still shows.
  if (orders_.Active()) {
    for (orders_.First(); !orders_.Eof(); orders_.Next()) {
      std::string notice, msg;
      dm_.GetSMSNR(&orders_, NRMemo.Text(), notice);
      dm_.SendSMSInfo(orders_.FieldByName("SMobile").AsString(), notice, msg);
      LogMemo.Lines().Add("订单编号:" + orders_.FieldByName("SOrderID").AsString() + "  买家昵称:" +
                          orders_.FieldByName("SDW").AsString() + "  手机:" +
                          orders_.FieldByName("SMobile").AsString() + "  " + msg);
      // Only a reply exactly equal to kSmsDelivered marks the row.
      if (msg == kSmsDelivered) {
        orders_.Edit();
        orders_.FieldByName("YSMS").SetAsBoolean(true);
        orders_.Post();
      }
    }
  }
  ShowMsg("发送完毕");
}

}  // namespace quillo
