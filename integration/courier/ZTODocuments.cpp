/*
 * Builds the ZTO request texts by joining strings, with every value passed through JsonQuoted. The
 * three content documents go into ZTOPartnerBody, which Base64-encodes a document and signs the
 * partner, the time, the encoded content and the key. The mark service's body carries its own
 * document, URL-encoded, under data.
 */
#include "integration/courier/ZTODocuments.h"

#include "core/text/CourierText.h"
#include "core/text/TextHelpers.h"
#include "integration/courier/CourierEncoding.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

std::string Field(TDataSet& row, std::string_view name) {
  return row.FieldByName(name).AsString();
}

// The account's province, city and district joined by commas, e.g. A,B,C. ReceiverCity gives the
// address words the same shape, so both ends match.
std::string SenderCity(const TCourierAccount& a) {
  return a.JJShenEdit + "," + a.JJShiEdit + "," + a.JJQuEdit;
}

std::string ReceiverCity(const TAddressWords& w) { return w.Word1 + "," + w.Word2 + "," + w.Word3; }

}  // namespace

// A fixed document in which lastno is always empty.
std::string ZTOCounterDocument() { return R"({"lastno":""})"; }

std::string ZTOMarkeDocument(const TCourierAccount& account, const TAddressWords& receiver) {
  return "{\"sendcity\":" + JsonQuoted(SenderCity(account)) +
         ",\"receivercity\":" + JsonQuoted(ReceiverCity(receiver)) + "}";
}

// id is GetFGStr of SOrderID with ';'. quantity is sent as a JSON string, not as a number, and the
// receiver's address is the Rest left after the three city words.
std::string ZTOSubmitDocument(TDataSet& row, const TCourierAccount& a) {
  const TAddressWords words = AddressWords(Field(row, "SAddress"));
  // The one blank, after the sender name's colon, is the service's habit.
  return "{\"id\":" + JsonQuoted(GetFGStr(Field(row, "SOrderID"), ";")) +
         ",\"sender\":{\"name\": " + JsonQuoted(a.JJNameEdit) +
         ",\"mobile\":" + JsonQuoted(a.JJMobEdit) + ",\"phone\":" + JsonQuoted(a.JJTelEdit) +
         ",\"city\":" + JsonQuoted(SenderCity(a)) + ",\"address\":" + JsonQuoted(a.JJAddressEdit) +
         "},\"receiver\":{\"name\":" + JsonQuoted(Field(row, "SName")) +
         ",\"mobile\":" + JsonQuoted(Field(row, "SMobile")) +
         ",\"phone\":" + JsonQuoted(Field(row, "SPhone")) +
         ",\"city\":" + JsonQuoted(ReceiverCity(words)) + ",\"address\":" + JsonQuoted(words.Rest) +
         "},\"quantity\":" + JsonQuoted(Field(row, "SJS")) + "}";
}

std::string ZTOPartnerBody(std::string_view func, std::string_view document,
                           std::string_view partner, std::string_view key,
                           std::string_view datetime) {
  // partner is trimmed once, and that same text is both signed and sent. key is trimmed only
  // inside the signed text and is never sent.
  const std::string id = Trim(partner);
  const std::string content = Base64Lines76(document);
  // The digest covers content after Base64, not the raw document, over GBK bytes: e.g. partner P,
  // datetime T, content C and key K sign the text PTCK.
  const std::string verify =
      Md5Hex(Utf8ToGbk(id + std::string(datetime) + content + Trim(key)));
  // style is fixed to json. Every value is URL-encoded, including the line breaks and '+' signs of
  // the Base64 content.
  return "style=" + UrlEncodeValue("json") + "&func=" + UrlEncodeValue(func) +
         "&partner=" + UrlEncodeValue(id) + "&datetime=" + UrlEncodeValue(datetime) +
         "&content=" + UrlEncodeValue(content) + "&verify=" + UrlEncodeValue(verify);
}

std::string ZTOMarkBody(std::string_view sendProvince, const TAddressWords& w) {
  const std::string document =
      "{\"send_province\": " + JsonQuoted(sendProvince) +
      ", \"send_city\": \"\",\"send_district\": \"\",\"receive_province\":" + JsonQuoted(w.Word1) +
      ",\"receive_city\":" + JsonQuoted(w.Word2) + ",\"receive_district\":" + JsonQuoted(w.Word3) +
      ",\"receive_address\":" + JsonQuoted(w.Rest) + "}";
  // Only data is URL-encoded, and msg_type is a fixed literal. The sender's city and district are
  // always sent as empty strings.
  return "data=" + UrlEncodeValue(document) + "&msg_type=GETMARK";
}

}  // namespace quillo
