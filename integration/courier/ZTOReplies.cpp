/*
 * Turns the ZTO replies into results: each reader parses the whole reply, checks the reply's flag
 * where it has one, and reads the wanted member, going through Nested when that member may be an
 * object or JSON text.
 */
#include "integration/courier/ZTOReplies.h"

#include "integration/courier/LenientJson.h"

namespace quillo {
namespace {

// A member holding an object, or an object's JSON text, read as an object.
TLenientJson Nested(const TLenientJson& reply, std::string_view key) {
  return TLenientJson::Parse(reply[key].AsText());
}

}  // namespace

std::optional<std::string> ReadZTOCount(std::string_view reply) {
  const TLenientJson json = TLenientJson::Parse(reply);
  // The flag is checked before counter is touched, so a false result gives nullopt even when
  // counter is missing.
  if (!json["result"].AsFlag()) return std::nullopt;
  return Nested(json, "counter")["available"].AsText();
}

std::string ReadZTOMarke(std::string_view reply) {
  return TLenientJson::Parse(reply)["marke"].AsText();
}

std::optional<TZTOSubmitKeys> ReadZTOSubmit(std::string_view reply) {
  const TLenientJson json = TLenientJson::Parse(reply);
  if (!json["result"].AsFlag()) return std::nullopt;
  const TLenientJson keys = Nested(json, "keys");
  // An empty mark is returned as it is, and ZTO_UpOrder then asks order.marke for one.
  return TZTOSubmitKeys{keys["mailno"].AsText(), keys["mark"].AsText()};
}

std::optional<std::string> ReadZTOPrintMark(std::string_view reply) {
  const TLenientJson json = TLenientJson::Parse(reply);
  if (!json["status"].AsFlag()) return std::nullopt;
  // Here the flag is status and the nested member is result, unlike the partner replies.
  return Nested(json, "result")["print_mark"].AsText();
}

}  // namespace quillo
