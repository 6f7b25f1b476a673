#pragma once
// HTTP requests to outside services (courier services, the SMS gateway, the
// update server). Code asks through the installed client; the program
// installs a CurlHttpClient, tests a ScriptedHttp or a real client against a
// local fixture server. Every failure raises EHttpError, so callers have one
// error path: connection, time-out, TLS, a status other than 2xx (redirects
// are followed only when THttpOptions allows), a reply over the cap, anything else on the wire.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

// A cookie as a browser keeps it. Domain without a leading "."; HostOnly
// cookies go to that host alone, the others to its sub-domains too.
struct THttpCookie {
  std::string Domain;
  std::string Path = "/";
  std::string Name;
  std::string Value;
  bool HostOnly = true;
  bool Secure = false;
  bool HttpOnly = false;
  int64_t Expires = 0;  // seconds since 1970; 0 for a session cookie
};

struct THttpRequest {
  std::string Method = "GET";  // "GET", "POST", ...
  std::string Url;             // http:// or https:// only
  // Sent as given, in order; no header is added apart from Host (and
  // Content-Length with a body).
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  bool Http10 = false;  // HTTP/1.0 instead of HTTP/1.1
};

struct THttpOptions {
  int ConnectTimeoutMs = 10000;    // to have the connection (TLS included)
  int TransferTimeoutMs = 60000;   // the whole request, connection included
  std::size_t MaxReplyBytes = 8u << 20;  // a longer reply body fails
  // A PEM file of certificates trusted besides the system's (tests' own CA).
  std::string ExtraCaFile;
  // Sent with the request where domain and path fit; a reply's cookies
  // (of every redirect followed) come back in THttpReply::Cookies.
  std::vector<THttpCookie> Cookies;
  // Redirects followed at most (0: none, a 3xx fails like any other status).
  int MaxRedirects = 0;
  // Tests only: a plain HTTP proxy ("http://127.0.0.1:port") that stands in
  // for the internet; empty in the program, which never uses a proxy.
  std::string Proxy;
};

// A download streamed to its sink: no time limit for the whole transfer,
// but one for a stall (no byte arriving), and a cap on the body.
struct THttpDownloadOptions {
  int ConnectTimeoutMs = 10000;
  int StallTimeoutMs = 30000;                   // no byte for this long fails (Timeout)
  std::uint64_t MaxBytes = std::uint64_t{64} << 20;  // a longer body fails (TooLarge)
  std::string ExtraCaFile;
};

// Receives the body as it arrives; may throw to end the download.
using THttpSink = std::function<void(const char* data, std::size_t size)>;
// Called as bytes arrive and about once a second while waiting (total 0:
// not announced). The caller runs its window's events here; false stops the
// download (EHttpError Cancelled).
using THttpProgress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

struct THttpReply {
  int Status = 0;
  std::string StatusLine;  // "HTTP/1.1 200 OK", without the line end
  std::string Body;
  std::string ContentType;  // the Content-Type header's value, "" when none
  std::string EffectiveUrl;  // after the redirects followed
  // With THttpOptions::Cookies given or redirects allowed: the cookies known
  // after the request, those sent included, updated by the replies.
  std::vector<THttpCookie> Cookies;
};

// Cancelled: a download's progress callback asked to stop.
enum class THttpErrorKind { Connect, Timeout, Tls, Status, TooLarge, Transport, Cancelled };

class EHttpError : public std::runtime_error {
 public:
  EHttpError(THttpErrorKind kind, const std::string& message, int status = 0)
      : std::runtime_error(message), kind_(kind), status_(status) {}
  THttpErrorKind Kind() const { return kind_; }
  int Status() const { return status_; }  // the HTTP status for Kind() == Status

 private:
  THttpErrorKind kind_;
  int status_;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // The reply of a 2xx status; anything else raises EHttpError. A status
  // error's message is the reply's status line.
  virtual THttpReply Send(const THttpRequest& request, const THttpOptions& options) = 0;
  // Streams the body of a 2xx reply into sink; the status is returned, the
  // reply's Body stays empty. Failures as Send. This default fetches the
  // whole reply through Send (for scripted clients); real clients stream.
  virtual THttpReply Download(const THttpRequest& request, const THttpDownloadOptions& options,
                              const THttpSink& sink, const THttpProgress& progress);
};

// The installed client (InstallPort<IHttpClient>, or ScopedHttpClient for a
// scope). Asking with none installed raises std::logic_error, so a request
// never goes out unnoticed in a headless run.
IHttpClient& HttpClient();
using ScopedHttpClient = ScopedPort<IHttpClient>;

}  // namespace quillo
