/*
 * Sends one SMS text to numbers typed by hand. The constructor sets the captions, ties the
 * character counter to NRMemo and wires both buttons. A send click checks the main window's SMS
 * account fields, then the numbers and the text. It then cleans up the number list and hands it to
 * the data module, whose reply goes into the log.
 */
#include "core/windows/SMSSendSingle.h"

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "core/windows/SMSCounter.h"

namespace quillo {

TSMSSendSingleFormState::TSMSSendSingleFormState(TDataModule1& dm)
    : TFormState("TSMSSendSingleForm"), dm_(dm) {
  SetCaption("单独指定手机发送短信");
  Label1.SetCaption("对方手机号：");
  Label5.SetCaption("如有多个手机号请以半角逗号隔开");
  Label2.SetCaption("短信内容：");
  Label3.SetCaption("发送日志：");
  Label6.SetCaption(kSmsHint);
  SendSMSBtn.SetCaption("发送短信");
  ExitBtn.SetCaption("退出");
  FollowSMSCharCount(NRMemo, Label4);
  SetOnClick("SendSMSBtn", [this] { SendSMSBtnClick(); });
  SetOnClick("ExitBtn", [this] { SetModalResult(mrCancel); });
}

void TSMSSendSingleFormState::SendSMSBtnClick() {
  const TMainFormState& main = dm_.MainForm();
  // Both the account name and the password on the main window must be filled; if either is empty,
  // the send stops with a message.
  if (main.SMSUserEdit.Text().empty() || main.SMSPWDEdit.Text().empty()) {
    ShowMsg("请设置好短信账户信息,或联系旺旺qmvrr");
    return;
  }
  if (Trim(MobiMemo.Text()).empty()) {
    ShowMsg("请输入手机号");
    return;
  }
  if (Trim(NRMemo.Text()).empty()) {
    ShowMsg("请输入短信内容");
    return;
  }
  std::string mobiles = TDataModule1::ZLHTMLStr(MobiMemo.Text(), true);
  // Full-width commas become ASCII commas, so either separator works: "a，b" turns into "a,b". The
  // next search starts one byte after each replacement.
  for (std::size_t at = mobiles.find("，"); at != std::string::npos; at = mobiles.find("，", at + 1))
    mobiles.replace(at, std::string_view("，").size(), ",");
  std::string msg;
  // The text is trimmed before sending; msg receives the data module's reply, and each click adds
  // it to the log.
  dm_.SendSMSInfo(mobiles, Trim(NRMemo.Text()), msg);
  LogMemo.Lines().Add(msg);
}

}  // namespace quillo
