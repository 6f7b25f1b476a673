#pragma once
// The four HTTP clients of the courier services, named as the data module
// owns them. Each posts a form as HTTP/1.0 through the installed HTTP client
// (platform/ports/HttpPort.h) with the headers the services have always seen, and
// reads the reply as UTF-8 text.
#include <string>

#include "integration/courier/FormPost.h"
#include "platform/ports/HttpPort.h"

namespace quillo {

struct TCourierHttpClient {
  std::string Name;
  bool ForceEncodeParams = false;  // percent-encode every form value (STO)
  // Connect 10 s, whole transfer 60 s, replies up to 8 MiB: a post never
  // waits without bound. Tests set their own.
  THttpOptions Options;

  // Posts the form to url and returns the reply body decoded from UTF-8; a
  // byte sequence that is not UTF-8, or a character the program's GBK text
  // cannot hold, becomes "?". Raises EHttpError on any failure.
  std::string Post(const std::string& url, const TFormPost& form) const;
};

struct TCourierHttpClients {
  TCourierHttpClient STOIdHTTP{"STOIdHTTP", true, {}};
  TCourierHttpClient YTOIdHTTP1{"YTOIdHTTP1", false, {}};
  TCourierHttpClient YTOIdHTTP2{"YTOIdHTTP2", false, {}};
  TCourierHttpClient ZTOIdHTTP{"ZTOIdHTTP", false, {}};
};

// The reply text as the clients read it (see TCourierHttpClient::Post).
std::string DecodeCourierReply(std::string_view body);

}  // namespace quillo
