/*
 * Builds the YTO requests as text: a form-encoded, MD5-signed base-data body, the RequestOrder and
 * UpdateInfo XML documents read from the order row at its cursor and from the account, and the
 * order service's form that carries a document with its digest. Leaf and Node build elements by
 * joining strings. Leaf escapes its text, while Node inserts markup it is given unchanged, so
 * nesting comes from passing one Node's result into another. YTOOrderForm digests the exact
 * document text it sends, together with the key.
 */
#include "integration/courier/YTODocuments.h"

#include "core/text/CourierText.h"
#include "core/text/TextHelpers.h"
#include "integration/courier/CourierEncoding.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// The format, method and version go into both the signed text and the body, so changing one
// changes the sign as well as the field.
constexpr std::string_view kFormat = "Json";
constexpr std::string_view kMethod = "yto.BaseData.TransferInfo";
constexpr std::string_view kVersion = "1.0";

// An element with text content; empty as an opening and a closing tag.
std::string Leaf(std::string_view name, std::string_view text) {
  return "<" + std::string(name) + ">" + XmlEscaped(text) + "</" + std::string(name) + ">";
}

// An element holding elements.
std::string Node(std::string_view name, std::string_view inner) {
  // inner is inserted unescaped, so it must already be markup built with Leaf or Node; raw text
  // holding < or & would break the document.
  return "<" + std::string(name) + ">" + std::string(inner) + "</" + std::string(name) + ">";
}

// Reads only the current record, so the row must be positioned before a document is built.
std::string Field(TDataSet& row, std::string_view name) {
  return row.FieldByName(name).AsString();
}

// The seven children of sender or receiver, in the order the document uses; postCode is always
// sent empty.
std::string Party(std::string_view name, std::string_view phone, std::string_view mobile,
                  std::string_view prov, std::string_view city, std::string_view address) {
  return Leaf("name", name) + Leaf("postCode", "") + Leaf("phone", phone) +
         Leaf("mobile", mobile) + Leaf("prov", prov) + Leaf("city", city) +
         Leaf("address", address);
}

}  // namespace

std::string YTOBaseDataBody(const TAddressWords& words, const TYTOBaseDataKeys& keys,
                            std::string_view timestamp) {
  // param is a one-element JSON array whose three values pass through JsonQuoted, e.g. words A, B,
  // C give [{"Province":"A","City":"B","District":"C"}].
  const std::string param = "[{\"Province\":" + JsonQuoted(words.Word1) +
                            ",\"City\":" + JsonQuoted(words.Word2) +
                            ",\"District\":" + JsonQuoted(words.Word3) + "}]";
  // The secret is followed by each name glued to its value, with no separators, and the names in
  // alphabetical order; param is left out. A value spelled differently here than in the body would
  // break the sign.
  const std::string signedText = keys.AppSecret + "app_key" + keys.AppKey + "format" +
                                 std::string(kFormat) + "method" + std::string(kMethod) +
                                 "timestamp" + std::string(timestamp) + "user_id" + keys.UserId +
                                 "v" + std::string(kVersion);
  // sign is taken over the GBK bytes of the signed text, so non-ASCII values affect the digest as
  // GBK, not as UTF-8. The array fixes the order of the body's fields.
  const std::pair<std::string_view, std::string> pairs[] = {
      {"sign", Md5Hex(Utf8ToGbk(signedText))},
      {"app_key", keys.AppKey},
      {"format", std::string(kFormat)},
      {"method", std::string(kMethod)},
      {"timestamp", std::string(timestamp)},
      {"user_id", keys.UserId},
      {"v", std::string(kVersion)},
      {"param", param},
  };
  std::string body;
  // The '&' is added only before the second and later pairs, so there is neither a leading nor a
  // trailing separator; names are sent unescaped.
  for (const auto& [name, value] : pairs) {
    if (!body.empty()) body += '&';
    body += std::string(name) + "=" + EscapeFormDelimiters(value);
  }
  return body;
}

std::string YTORequestOrderDocument(TDataSet& row, const TCourierAccount& a) {
  // The receiver's address is split into words: Word1 becomes prov, Word2 and Word3 joined by a
  // comma become city, and Rest becomes the address.
  const TAddressWords words = AddressWords(Field(row, "SAddress"));
  // customerId and the txLogisticID prefix use the trimmed ID, while clientID keeps the account
  // value untrimmed.
  const std::string custId = Trim(a.YTCustIDEdit);
  // One item covers the whole order: its name is SSPName through CourierGoodsName, its number is
  // the piece count SJS, and its value is fixed at 0.00.
  const std::string item = Node("item", Leaf("itemName", CourierGoodsName(Field(row, "SSPName"))) +
                                            Leaf("number", Field(row, "SJS")) +
                                            Leaf("itemValue", "0.00"));
  // Most fields are fixed constants. txLogisticID is the customer ID followed by GetFGStr of
  // SOrderID with ';', and the sender's city is the account's city and district joined by a comma.
  return Node(
      "RequestOrder",
      Leaf("clientID", a.YTCustIDEdit) + Leaf("logisticProviderID", "YTO") +
          Leaf("customerId", custId) +
          Leaf("txLogisticID", custId + GetFGStr(Field(row, "SOrderID"), ";")) +
          Leaf("tradeNo", "") + Leaf("totalServiceFee", "0.0") + Leaf("codSplitFee", "0") +
          Leaf("type", "0") + Leaf("orderType", "1") + Leaf("serviceType", "0") +
          Leaf("flag", "1") +
          Node("sender", Party(a.JJNameEdit, a.JJTelEdit, a.JJMobEdit, a.JJShenEdit,
                               a.JJShiEdit + "," + a.JJQuEdit, a.JJAddressEdit)) +
          Node("receiver", Party(Field(row, "SName"), Field(row, "SPhone"), Field(row, "SMobile"),
                                 words.Word1, words.Word2 + "," + words.Word3, words.Rest)) +
          Leaf("sendStartTime", "") + Leaf("sendEndTime", "") + Leaf("goodsValue", "0") +
          Leaf("itemsValue", "0") + Leaf("agencyFund", "0") + Node("items", item) +
          Leaf("insuranceValue", "0.0") + Leaf("special", "0") + Leaf("remark", ""));
}

std::string YTOUpdateInfoDocument(TDataSet& row, std::string_view custId) {
  // Trimmed once, so clientID and the txLogisticID prefix match. mailNo is the row's SKDDH,
  // trimmed, and the instruction, its type and the remark are constants.
  const std::string id = Trim(custId);
  return Node("UpdateInfo", Leaf("logisticProviderID", "YTO") + Leaf("clientID", id) +
                                Leaf("mailNo", Trim(Field(row, "SKDDH"))) +
                                Leaf("txLogisticID", id + GetFGStr(Field(row, "SOrderID"), ";")) +
                                Leaf("infoType", "INSTRUCTION") +
                                Leaf("infoContent", "WITHDRAW") + Leaf("remark", "商品没了"));
}

TFormPost YTOOrderForm(std::string_view document, std::string_view custId,
                       std::string_view custKey) {
  // The raw MD5 of document followed by key is Base64-encoded with its line breaks, and those
  // breaks are then URL-encoded with the rest. The key is not added to the form.
  const std::string digest = Base64Lines76(Md5Raw(std::string(document) + std::string(custKey)));
  TFormPost form;
  form.Add("logistics_interface", UrlEncodeValue(document));
  form.Add("data_digest", UrlEncodeValue(digest));
  form.Add("clientId", UrlEncodeValue(custId));
  // type is the only value added without UrlEncodeValue.
  form.Add("type", "offline");
  return form;
}

}  // namespace quillo
