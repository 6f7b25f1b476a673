/*
 * Talks to the STO waybill service. Each operation begins a TCall, which reads the data digest
 * from the settings file and holds the account and the log, then builds a form, posts it and reads
 * the JSON reply. A reply whose success is set gives the result from data; otherwise message is
 * logged under the operation's file. Any std::exception from posting, parsing or a missing member
 * is caught and logged the same way, and the output stays empty.
 */
#include "integration/courier/STOClient.h"

#include <optional>

#include "integration/courier/AddressWords.h"
#include "integration/courier/CourierAccountSettings.h"
#include "integration/courier/CourierCall.h"
#include "integration/courier/CourierEncoding.h"
#include "integration/courier/FormPost.h"
#include "integration/courier/LenientJson.h"
#include "integration/courier/STOOrderDocument.h"

namespace quillo {
namespace {

// The preview action serves every operation but vip0001, which posts to the interface action.
constexpr std::string_view kPreviewAction = "PreviewInterfaceAction.action";
constexpr std::string_view kInterfaceAction = "STOinterfaceAction.action";

// Drops the first character (a whole UTF-8 sequence).
std::string WithoutFirstCharacter(const std::string& text) {
  // Skips the first byte, then any UTF-8 continuation bytes (10xxxxxx) after it; e.g. "[{...}]"
  // becomes "{...}]", and a leading two-byte letter loses both bytes.
  std::size_t n = text.empty() ? 0 : 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return text.substr(n);
}

}  // namespace

// One call: the courier call (account, log) and the data digest.
struct TSTOClient::TCall {
  // The digest is read again from the settings file for every call.
  explicit TCall(const TCourierContext& context)
      : courier(context), digest(STODataDigest(context.SettingsFile)) {}

  TCourierCall courier;
  std::string digest;

  const TCourierAccount& Account() const { return courier.Account(); }

  // The common fields of every request but the query.
  TFormPost CommonForm(std::string_view code) const {
    TFormPost form;
    // Add drops empty values, so an empty digest or password leaves that field out of the post.
    form.Add("code", code);
    form.Add("data_digest", digest);
    form.Add("cuspwd", Account().STcuspwdEdit);
    return form;
  }
};

TSTOClient::TCall TSTOClient::Begin() const { return TCall(context_); }

void TSTOClient::Log(const TCall& call, std::string_view file, std::string_view text) const {
  call.courier.Log(file, text);
}

namespace {

// Posts the form; nullopt for an empty reply, which is neither read nor logged.
std::optional<TLenientJson> PostForReply(const TCourierHttpClient& http, const std::string& url,
                                         const TFormPost& form) {
  const std::string reply = http.Post(url, form);
  // An empty reply returns nullopt before any parsing, so the caller returns quietly with no log
  // line.
  if (reply.empty()) return std::nullopt;
  return TLenientJson::Parse(reply);
}

}  // namespace

void TSTOClient::STO_vip0009(int count, std::string& numbers) {
  numbers.clear();
  // A count of zero or less returns before anything is read or posted.
  if (count <= 0) return;
  const TCall call = Begin();
  const std::string countText = std::to_string(count);
  try {
    TFormPost form = call.CommonForm("vip0009");
    form.Add("cusname", call.Account().STcusnameEdit);
    form.Add("cusite", call.Account().STcusiteEdit);
    form.Add("len", countText);
    auto reply = PostForReply(http_, call.Account().STbasepathEdit + std::string(kPreviewAction), form);
    if (!reply) return;
    // A missing success, data or message member throws and is logged by the catch below.
    if ((*reply)["success"].AsFlag()) {
      numbers = (*reply)["data"].AsText();
    } else {
      // The requested count follows "--" in the log line.
      Log(call, "VIP0009", (*reply)["message"].AsText() + "--" + countText);
    }
  } catch (const std::exception& e) {
    Log(call, "VIP0009", e.what() + std::string("--") + countText);
  }
}

void TSTOClient::STO_vip0007(TDataSet& row, std::string& result) {
  result.clear();
  const TCall call = Begin();
  try {
    TFormPost form = call.CommonForm("vip0007");
    // The document is the order at the row's cursor, built with this call's account.
    form.Add("data", STOOrderDocument(row, call.Account()));
    auto reply = PostForReply(http_, call.Account().STbasepathEdit + std::string(kPreviewAction), form);
    if (!reply) return;
    if (!(*reply)["success"].AsFlag()) {
      Log(call, "VIP0007", (*reply)["message"].AsText());
      return;
    }
    // data holds a one-element list; what follows its object is ignored.
    const std::string element = WithoutFirstCharacter((*reply)["data"].AsText());
    // A data of at most one character leaves nothing to parse, and the result stays empty with no
    // log line.
    if (element.empty()) return;
    const TLenientJson order = TLenientJson::Parse(element);
    // E.g. expno 123, orderno A1 and bigchar X give "123;A1;X;", with a semicolon after the last
    // part as well.
    result = order["expno"].AsText() + ";" + order["orderno"].AsText() + ";" +
             order["bigchar"].AsText() + ";";
  } catch (const std::exception& e) {
    Log(call, "VIP0007", e.what());
  }
}

void TSTOClient::STO_vip0001(std::string_view dateFrom, std::string_view dateTo,
                             std::string& data) {
  data.clear();
  const TCall call = Begin();
  try {
    const TCourierAccount& a = call.Account();
    // The parameters form a single-quoted object, each value escaped for its quotes; p_billno is
    // always empty.
    const std::string params = "{'p_billno':'','p_dates':'" + EscapeSingleQuoted(dateFrom) +
                               "','p_datee':'" + EscapeSingleQuoted(dateTo) +
                               "','p_custname':'" + EscapeSingleQuoted(a.STcusnameEdit) +
                               "','p_cusite':'" + EscapeSingleQuoted(a.STcusiteEdit) + "'}";
    TFormPost form;
    // Unlike the other operations, code, digest and password travel inside one JSON object in the
    // data field, with params embedded as a JSON string.
    form.Add("data", "{\"code\":\"vip0001\",\"data_digest\":" + JsonQuoted(call.digest) +
                         ",\"cuspwd\":" + JsonQuoted(a.STcuspwdEdit) +
                         ",\"params\":" + JsonQuoted(params) + "}");
    auto reply = PostForReply(http_, a.STbasepathEdit + std::string(kInterfaceAction), form);
    if (!reply) return;
    if ((*reply)["success"].AsFlag()) {
      data = (*reply)["data"].AsText();
    } else {
      Log(call, "VIP0001", (*reply)["message"].AsText());
    }
  } catch (const std::exception& e) {
    Log(call, "VIP0001", e.what());
  }
}

void TSTOClient::STO_vip0008(std::string_view address, std::string& data) {
  data.clear();
  const TCall call = Begin();
  try {
    // Only the first three address words are sent; Rest is not used here.
    const TAddressWords words = AddressWords(address);
    TFormPost form = call.CommonForm("vip0008");
    form.Add("receiveprovince", words.Word1);
    form.Add("receivecity", words.Word2);
    form.Add("receivearea", words.Word3);
    auto reply = PostForReply(http_, call.Account().STbasepathEdit + std::string(kPreviewAction), form);
    if (!reply) return;
    if ((*reply)["success"].AsFlag()) {
      data = (*reply)["data"].AsText();
    } else {
      Log(call, "VIP0008", (*reply)["message"].AsText() + "--" + std::string(address));
    }
  } catch (const std::exception& e) {
    Log(call, "VIP0008", e.what() + std::string("--") + std::string(address));
  }
}

bool TSTOClient::STO_vip0010(std::string_view billNo) {
  const TCall call = Begin();
  try {
    TFormPost form = call.CommonForm("vip0010");
    form.Add("cusname", call.Account().STcusnameEdit);
    form.Add("billno", billNo);
    auto reply = PostForReply(http_, call.Account().STbasepathEdit + std::string(kPreviewAction), form);
    if (!reply) return false;
    // Only a reply whose success reads true gives true; an empty reply, a refusal or an exception
    // all give false.
    if ((*reply)["success"].AsFlag()) return true;
    // Both message and data are logged, joined by "--".
    Log(call, "VIP0010", (*reply)["message"].AsText() + "--" + (*reply)["data"].AsText());
  } catch (const std::exception& e) {
    Log(call, "VIP0010", e.what());
  }
  return false;
}

}  // namespace quillo
