#pragma once
// The program's HTTP client on libcurl. Only http and https; redirects are
// followed only as far as the options allow (else a 3xx fails like any status
// outside 2xx); TLS peer and host name are always verified; no proxy unless
// a test names one (the environment's proxy settings are ignored); cookies
// only those the options give, kept in memory for the one request; no
// compressed replies, no "Expect" header.
#include "platform/ports/HttpPort.h"

namespace quillo {

class CurlHttpClient : public IHttpClient {
 public:
  CurlHttpClient();
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override;
  // Streams the body; a stall (no byte within StallTimeoutMs) fails as a
  // time-out, whatever the transfer's length.
  THttpReply Download(const THttpRequest& request, const THttpDownloadOptions& options,
                      const THttpSink& sink, const THttpProgress& progress) override;
};

}  // namespace quillo
