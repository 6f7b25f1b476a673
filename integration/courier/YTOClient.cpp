/*
 * Calls the YTO base-data and order services; each operation opens a TCourierCall for the account
 * and the log, posts, reads the reply and logs failures under its own file name. The withdraw
 * takes its account from the settings file rather than from the account window.
 */
#include "integration/courier/YTOClient.h"

#include "integration/courier/CourierAccountSettings.h"
#include "integration/courier/CourierCall.h"
#include "integration/courier/CourierStamps.h"
#include "integration/courier/YTODocuments.h"
#include "integration/courier/YTOReplies.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

namespace quillo {

void TYTOClient::YTO_MddCode(std::string_view address, std::string& code) {
  code.clear();
  const TCourierCall call(context_);
  try {
    const TCourierAccount& account = call.Account();
    TFormPost form;
    // The body is one prepared line, sent as it stands without further encoding.
    form.SetLine(YTOBaseDataBody(AddressWords(address), YTOBaseDataKeys(context_.SettingsFile),
                                 CourierTimeStamp()));
    const std::string reply = baseData_.Post(account.YTMddUrlEdit, form);
    // An empty reply returns quietly with no log line.
    if (reply.empty()) return;
    std::string value = ReadYTOTransferCenterCode(reply);
    // A reply that yields no code is logged whole.
    if (value.empty()) {
      call.Log("YTO_MddCode", reply);
    } else {
      code = std::move(value);
    }
  } catch (const std::exception& e) {
    call.Log("YTO_MddCode", e.what());
  }
}

void TYTOClient::YTO_RequestOrder(TDataSet& row, std::string& result) {
  result.clear();
  const TCourierCall call(context_);
  if (!call.HasAccount()) {  // nothing was sent, so no reply could tell why
    call.Log("YTO_RequestOrder", kNoAccountWindow);
    return;
  }
  std::string reply;  // the error line is the reply received so far
  try {
    const TCourierAccount& account = call.Account();
    const std::string document = YTORequestOrderDocument(row, account);
    // reply is assigned before it is read, so a reading failure logs the raw reply, while a
    // failure while building the document logs an empty line.
    reply = orders_.Post(account.YTbasepathEdit,
                         YTOOrderForm(document, account.YTCustIDEdit, account.YTCustPWDEdit));
    if (reply.empty()) return;
    const TYTOOrderReply r = ReadYTOOrderReply(reply, true);
    if (r.Success) {
      // E.g. mail number 123 and big pen X give "123;X".
      result = r.MailNo + ";" + r.BigPen;
    } else {
      call.Log("YTO_RequestOrder", reply);
    }
  } catch (const std::exception&) {
    call.Log("YTO_RequestOrder", reply);
  }
}

bool TYTOClient::YTO_UpdateInfo(TDataSet& row) {
  const TCourierCall call(context_);
  std::string reply;  // the error line is the reply received so far
  try {
    const TYTOWithdrawAccount account = YTOWithdrawAccount(context_.SettingsFile);
    const std::string document = YTOUpdateInfoDocument(row, account.CustId);
    reply = orders_.Post(account.BasePath, YTOOrderForm(document, account.CustId, account.CustPwd));
    if (reply.empty()) return false;
    if (!ReadYTOOrderReply(reply, false).Success) {
      call.Log("YTO_UpdateInfo", reply);
      return false;
    }
    // The row is changed only after the service confirms the withdraw; if this update throws, the
    // catch logs the reply and false is returned.
    row.Edit();
    row.FieldByName("SKDDH").SetAsString("");
    row.FieldByName("KFNAME").SetAsString("");
    row.Post();
    return true;
  } catch (const std::exception&) {
    call.Log("YTO_UpdateInfo", reply);
  }
  return false;
}

}  // namespace quillo
