#pragma once
// Readers of the YTO services' replies. Both raise for a reply that cannot
// be read (ELenientJsonError for the base data, EXmlReplyError for the
// order service), so the client fails through its error path.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillo {

class EXmlReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The base-data reply's TransferCenterCode as text (lenient JSON); raises
// when the reply is no JSON object with that key.
std::string ReadYTOTransferCenterCode(std::string_view reply);

struct TYTOOrderReply {
  bool Success = false;  // the root's child success is exactly "true"
  std::string MailNo, BigPen;
};

// The order service's XML reply. No document type is processed and no
// entity but the five predefined ones and character references is expanded.
// A document without a root element is a failed reply. With withOrder, a
// successful reply must hold orderMessage (mailNo and bigPen read as empty
// when absent). Raises EXmlReplyError for text that is no XML.
TYTOOrderReply ReadYTOOrderReply(std::string_view reply, bool withOrder);

}  // namespace quillo
