// The main window's SMS page (account, templates, their pop-up menu) and the
// order page's single SMS to the receiver of the order shown.
#include "app/forms/MainFormHandlers.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/state/ProgramState.h"
#include "core/text/qmvfun.h"
#include "core/windows/SMSNR.h"
#include "core/windows/SMSSendPL.h"  // kSmsDelivered
#include "core/windows/SMSSendSingle.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/DialogPort.h"

namespace quillo {

// Each item of submenu N1 gets a handler that captures its own index by value, so item i inserts
// variable i. N12 is wired separately to select all.
void TMainFormHandlers::WireSMSMenu() {
  TSMSMenuState& menu = form_.SMSMBPop;
  for (std::size_t i = 0; i < menu.N1.Items.size(); ++i)
    menu.N1.Items[i].OnClick = [this, i] { InsertSMSVariable(i); };
  menu.N12.OnClick = [this] { N12Click(); };
}

void TMainFormHandlers::SETPWDBtnClick() {
  std::string password;
  // Only a confirmed input replaces the password edit; cancelling keeps the old password.
  if (InputText("输入", "请输入短信帐户密码", true, password)) form_.SMSPWDEdit.SetText(password);
}

void TMainFormHandlers::SendSMSBtnClick() {
  TSMSSendSingleFormState window(DataModule());
  ShowModal(window);
}

void TMainFormHandlers::QuerySMSBtnClick() {
  std::string msg;
  DataModule().QuerySMSInfo(msg);
  ShowMsg(msg);
}

void TMainFormHandlers::CPWDSMSBtnClick() {
  std::string text;
  // The text goes to ChgSMS exactly as typed, with the new password given twice and separated by
  // '#'. Whatever reply message comes back is shown.
  if (!InputText("输入新的短信帐户密码", "请注意新密码请重复输入一次，中间以#隔开", true, text)) return;
  std::string msg;
  DataModule().ChgSMS(text, msg);
  ShowMsg(msg);
}

void TMainFormHandlers::ViewSMSVarBtnClick() {
  ShowMsg(
      "[收件人单位]---买家昵称[收件人姓名]---买家姓名[寄件人单位]---寄件人单位名称[寄件人姓名]---寄件人姓名"
      "[快递公司]---快递公司[快递单号]---快递单号");
}

// kSmsVariables.at checks the index, so an index past the list throws std::out_of_range before the
// clipboard changes.
void TMainFormHandlers::InsertSMSVariable(std::size_t index) {
  // The variable replaces what the clipboard held, then the window pastes it
  // at the caret of the memo the menu opened on.
  Clipboard().SetAsText(kSmsVariables.at(index));
  if (form_.SMSMBPop.PasteAtCaret) form_.SMSMBPop.PasteAtCaret();
}

void TMainFormHandlers::N12Click() {
  if (form_.SMSMBPop.SelectAll) form_.SMSMBPop.SelectAll();
}

void TMainFormHandlers::Label65Click() { ShowMsg(GetSMSLen(form_.HFMBMemo.Text())); }

void TMainFormHandlers::F_SMSViewLabClick() { ShowMsg(GetSMSLen(form_.FHMBMemo.Text())); }

std::string TMainFormHandlers::GetSMSLen(std::string_view text) { return TDataModule1::SMSCharCount(text); }

void TMainFormHandlers::SMS_ABtnClick() {
  // The phone and account checks come before any template or window is used, so either gap stops
  // the send with nothing changed.
  if (form_.MobileEdit.Text().empty()) {
    ShowMsg("请输入手机号再进行发送短信");
    return;
  }
  if (form_.SMSUserEdit.Text().empty() || form_.SMSPWDEdit.Text().empty()) {
    ShowMsg("请在系统设置中设置好短信帐号");
    return;
  }
  std::string tmpl;
  // When SMSMBCB is checked, the stored template HFMBMemo is used. Otherwise the template comes
  // from the SMSNR window, and cancelling that window leaves tmpl empty for GetSMSNR.
  if (form_.SMSMBCB.Checked()) {
    tmpl = form_.HFMBMemo.Text();
  } else {
    TSMSNRFormState window;
    if (ShowModal(window) == mrOk) tmpl = window.Memo1.Text();
  }
  TDataModule1& dm = DataModule();
  std::string content;
  dm.GetSMSNR(nullptr, tmpl, content);
  // An empty result from GetSMSNR stops the send before anything goes out.
  if (content.empty()) {
    ShowMsg("短信内容为空,发送不成功");
    return;
  }
  std::string msg;
  dm.SendSMSInfo(form_.MobileEdit.Text(), content, msg);
  ShowMsg(msg);
  // The order's fhm row is marked YSMS true only when the reply equals kSmsDelivered and an order
  // is shown, that is, CurBH is above 0.
  if (msg != kSmsDelivered || program_.CurBH <= 0) return;
  TableCloser closer(dm.TempQ);
  dm.OpenTable(dm.TempQ, dm.DatabasePath(), "fhm", "BH=" + std::to_string(program_.CurBH), "", true);
  // A table that did not open, or an order row no longer stored, is left alone. First moves to the
  // one row the BH filter selects.
  if (!dm.TempQ.Active() || dm.TempQ.IsEmpty()) return;
  dm.TempQ.First();
  dm.TempQ.Edit();
  dm.TempQ.FieldByName("YSMS").SetAsBoolean(true);
  dm.TempQ.Post();
}

}  // namespace quillo
