/*
 * Returns the installed HTTP client or raises, and gives Download a fallback over Send that
 * fetches the whole reply before feeding sink and progress.
 */
#include "platform/ports/HttpPort.h"

namespace quillo {

IHttpClient& HttpClient() {
  IHttpClient* client = InstalledPort<IHttpClient>();
  if (!client) throw std::logic_error("no HTTP client installed");
  return *client;
}

THttpReply IHttpClient::Download(const THttpRequest& request, const THttpDownloadOptions& options,
                                 const THttpSink& sink, const THttpProgress& progress) {
  THttpOptions whole;
  whole.ConnectTimeoutMs = options.ConnectTimeoutMs;
  whole.MaxReplyBytes = static_cast<std::size_t>(options.MaxBytes);
  whole.ExtraCaFile = options.ExtraCaFile;
  THttpReply reply = Send(request, whole);
  const auto size = static_cast<std::uint64_t>(reply.Body.size());
  // Progress is reported once, with received equal to total, after the whole body has arrived; a
  // false answer still raises Cancelled.
  if (progress && !progress(size, size)) throw EHttpError(THttpErrorKind::Cancelled, "Download stopped");
  if (sink && !reply.Body.empty()) sink(reply.Body.data(), reply.Body.size());
  reply.Body.clear();
  return reply;
}

}  // namespace quillo
