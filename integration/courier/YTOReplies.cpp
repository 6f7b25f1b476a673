/*
 * Reads the two YTO replies: the base-data JSON by key, and the order service's XML through
 * pugixml into a TYTOOrderReply.
 */
#include "integration/courier/YTOReplies.h"

#include <pugixml.hpp>

#include "integration/courier/LenientJson.h"

namespace quillo {

std::string ReadYTOTransferCenterCode(std::string_view reply) {
  return TLenientJson::Parse(reply)["TransferCenterCode"].AsText();
}

TYTOOrderReply ReadYTOOrderReply(std::string_view reply, bool withOrder) {
  pugi::xml_document doc;
  // parse_default: no DOCTYPE node (its internal subset is skipped, never
  // applied), predefined entities and character references only.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(reply.data(), reply.size(), pugi::parse_default, pugi::encoding_utf8);
  TYTOOrderReply out;
  // An empty reply has no root element and returns the default failed reply here, before the check
  // below would raise.
  if (parsed.status == pugi::status_no_document_element) return out;
  if (!parsed) {
    throw EXmlReplyError(std::string("Invalid XML at ") + std::to_string(parsed.offset) + ": " +
                         parsed.description());
  }
  const pugi::xml_node root = doc.document_element();
  // Any other text, different casing or a missing success element gives false.
  out.Success = std::string_view(root.child("success").child_value()) == "true";
  // On failure or without withOrder, orderMessage is never looked at, so MailNo and BigPen stay
  // empty.
  if (!out.Success || !withOrder) return out;
  const pugi::xml_node order = root.child("orderMessage");
  if (!order) throw EXmlReplyError("XML element missing: orderMessage");
  out.MailNo = order.child("mailNo").child_value();
  out.BigPen = order.child("bigPen").child_value();
  return out;
}

}  // namespace quillo
