/*
 * Runs the ZTO requests for the client. Each public method clears its output, builds a request
 * with the ZTODocuments functions, posts it through the shared HTTP client and reads the reply
 * with the ZTOReplies functions. Partner requests go through PartnerPost to the account's URL with
 * a signed body, while the mark service is posted to a URL from the settings file. The reply text
 * is declared outside each try block, so the log line for an exception can include whatever had
 * arrived. An empty reply returns with an empty output, and a reply whose flag is false is logged
 * as it stands.
 */
#include "integration/courier/ZTOClient.h"

#include "core/text/TextHelpers.h"
#include "integration/courier/CourierAccountSettings.h"
#include "integration/courier/CourierCall.h"
#include "integration/courier/CourierStamps.h"
#include "integration/courier/ZTODocuments.h"
#include "integration/courier/ZTOReplies.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

namespace quillo {
namespace {

constexpr std::string_view kDefaultSendProvince = "江苏省";

// The error line: the reply received so far, two blanks, the error.
std::string ErrorLine(const std::string& reply, const std::exception& e) {
  return reply + "  " + e.what();
}

}  // namespace

// The call supplies the account's partner ID, key and URL. The timestamp is taken once and is both
// sent and signed.
std::string TZTOClient::PartnerPost(const TCourierCall& call, std::string_view func,
                                    std::string_view document) const {
  const TCourierAccount& a = call.Account();
  TFormPost form;
  form.SetLine(ZTOPartnerBody(func, document, a.ZTPartnerEdit, a.ZTPWDEdit, CourierTimeStamp()));
  return http_.Post(a.ZTUrlEdit, form);
}

void TZTOClient::ZTO_GetCount(std::string& count) {
  // Cleared first, so every early return leaves the output empty, which ZTOCountMessage reports as
  // a failed query.
  count.clear();
  const TCourierCall call(context_);
  std::string reply;
  try {
    reply = PartnerPost(call, "mail.counter", ZTOCounterDocument());
    if (reply.empty()) return;
    if (auto available = ReadZTOCount(reply)) {
      count = std::move(*available);
    } else {
      call.Log("ZTO_GetCount", reply);
    }
  } catch (const std::exception& e) {
    call.Log("ZTO_GetCount", ErrorLine(reply, e));
  }
}

void TZTOClient::ZTO_GetBigPen(TDataSet& row, std::string& mark) {
  mark.clear();
  const TCourierCall call(context_);
  std::string reply;
  try {
    const TAddressWords words = AddressWords(row.FieldByName("SAddress").AsString());
    reply = PartnerPost(call, "order.marke", ZTOMarkeDocument(call.Account(), words));
    if (reply.empty()) return;
    mark = ReadZTOMarke(reply);
  } catch (const std::exception& e) {
    call.Log("ZTO_GetBigPen", ErrorLine(reply, e));
  }
}

void TZTOClient::ZTO_UpOrder(TDataSet& row, std::string& result) {
  result.clear();
  const TCourierCall call(context_);
  std::string reply;
  try {
    reply = PartnerPost(call, "order.submit", ZTOSubmitDocument(row, call.Account()));
    if (reply.empty()) return;
    auto keys = ReadZTOSubmit(reply);
    if (!keys) {
      call.Log("ZTO_UpOrder", reply);
      return;
    }
    // A submit reply without a mark triggers one order.marke request. That request clears the mark
    // and logs its own failure, so the result can still be the mail number followed by ';' alone.
    if (keys->Mark.empty()) ZTO_GetBigPen(row, keys->Mark);
    result = keys->MailNo + ";" + keys->Mark;
  } catch (const std::exception& e) {
    call.Log("ZTO_UpOrder", ErrorLine(reply, e));
  }
}

void TZTOClient::ZTO_GetMdd(std::string_view address, std::string& mark) {
  mark.clear();
  if (address.empty()) return;
  const TCourierCall call(context_);
  std::string reply;
  try {
    // Without a main form the province starts empty and falls back to the default. A value of
    // blanks also falls back, while a non-blank value is sent untrimmed.
    std::string province = context_.MainForm ? context_.MainForm->ZTOSendEdit.Text() : "";
    if (Trim(province).empty()) province = kDefaultSendProvince;
    TFormPost form;
    form.SetLine(ZTOMarkBody(province, AddressWords(address)));
    // Unlike the partner requests, this post uses neither the account's URL nor a signature.
    reply = http_.Post(ZTOMarkUrl(context_.SettingsFile), form);
    if (reply.empty()) return;
    if (auto printMark = ReadZTOPrintMark(reply)) {
      mark = std::move(*printMark);
    } else {
      call.Log("ZTO_GetMdd", reply);
    }
  } catch (const std::exception& e) {
    call.Log("ZTO_GetMdd", ErrorLine(reply, e));
  }
}

}  // namespace quillo
