/*
 * Sends HTTP requests and streams downloads through libcurl, one easy handle per call. Each call
 * fills a stack Transfer whose address goes to the body, header, progress and TLS callbacks; the
 * callbacks record what they saw, and the caller reads those records after curl_easy_perform
 * returns. The checks then run in a fixed order: a stored callback exception first, then
 * cancellation, a size cap or curl's error, then a status outside 2xx. Cookies travel in and out
 * in curl's tab-separated line form, converted by CookieLine and ParseCookieLine.
 */
#include "platform/ports/CurlHttpClient.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>
#include <memory>
#include <mutex>

namespace quillo {
namespace {

struct EasyCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCloser {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Only text is lowered, so prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The length check makes this a case-insensitive equality of whole names, so callers pass name in
// lower case.
bool HasHeader(const THttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.Headers) {
    if (key.size() == name.size() && StartsWithNoCase(key, name)) return true;
  }
  return false;
}

// One per transfer and never shared. Send uses cap and body. Download uses sink, progress,
// received, maxBytes and easy. Both use statusLine and extraCaFile.
struct Transfer {
  std::size_t cap = 0;
  bool tooLarge = false;
  // Downloads: the body goes to the sink instead of `body`.
  const THttpSink* sink = nullptr;
  const THttpProgress* progress = nullptr;
  std::uint64_t received = 0;
  std::uint64_t maxBytes = 0;
  bool cancelled = false;
  std::exception_ptr sinkError;
  CURL* easy = nullptr;
  std::string body;
  std::string statusLine;
  std::string extraCaFile;
};

// Example: with cap 1000 and 900 bytes held, a 200-byte chunk sets tooLarge. Returning less than n
// makes curl fail with a write error, which Send reports as TooLarge because of the flag.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

size_t OnDownloadBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  // Headers are complete before any body bytes arrive, so the final response code is known here.
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return n;  // an error page never reaches the sink
  // received counts only bytes handed to the sink.
  if (t->received + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;
  }
  try {
    (*t->sink)(data, n);
  } catch (const std::exception&) {
    // Raised again once curl has returned; an exception must not cross C code.
    t->sinkError = std::current_exception();
    return 0;
  }
  t->received += n;
  return n;
}

int OnDownloadProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // An empty progress function leaves the transfer running.
  if (!t->progress || !*t->progress) return 0;
  try {
    // The count is what the sink has taken, not curl's own download count; the total is 0 while
    // the length is unknown. A false answer or an exception makes curl stop with a callback abort.
    if (!(*t->progress)(t->received, total > 0 ? static_cast<std::uint64_t>(total) : 0)) {
      t->cancelled = true;
      return 1;  // aborts the transfer
    }
  } catch (const std::exception&) {
    t->sinkError = std::current_exception();
    return 1;
  }
  return 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  // Every response, including a redirect's or an interim one, sends its own status line; only
  // those lines are kept, with the CR LF stripped.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine = std::string(line);  // the last one counts (after "100 Continue")
  }
  return n;
}

// Adds the certificates of the extra CA file to the trust store curl built
// from the system's certificates.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // No extra file leaves curl's trust store unchanged.
  if (t->extraCaFile.empty()) return CURLE_OK;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(t->extraCaFile.c_str(), "r"),
                                                &BIO_free);
  if (!bio) return CURLE_SSL_CACERT_BADFILE;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  // A file that opens but yields no certificate fails the handshake just as an unreadable file
  // does.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// A cookie in the cookie engine's line form: domain, sub-domains too,
// path, secure, expiry, name, value, split by tabs; "#HttpOnly_" before
// the domain of an HttpOnly cookie.
std::string CookieLine(const THttpCookie& cookie) {
  // Example: a host-only, non-secure cookie "sid=42" for shop.example with an empty path gives
  // "shop.example\tFALSE\t/\tFALSE\t0\tsid\t42" when Expires is 0.
  std::string line = cookie.HttpOnly ? "#HttpOnly_" : "";
  line += (cookie.HostOnly ? "" : ".") + cookie.Domain;
  line += cookie.HostOnly ? "\tFALSE\t" : "\tTRUE\t";
  line += (cookie.Path.empty() ? "/" : cookie.Path) + "\t";
  line += cookie.Secure ? "TRUE\t" : "FALSE\t";
  line += std::to_string(cookie.Expires) + "\t" + cookie.Name + "\t" + cookie.Value;
  return line;
}

std::optional<THttpCookie> ParseCookieLine(std::string_view line) {
  THttpCookie cookie;
  // The prefix is the 10 characters skipped below.
  if (line.starts_with("#HttpOnly_")) {
    cookie.HttpOnly = true;
    line.remove_prefix(10);
  }
  std::vector<std::string_view> parts;
  // Exactly six tab-ended fields are taken; the rest of the line is the value, tabs included. A
  // line with fewer tabs yields nothing.
  while (parts.size() < 6) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    parts.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  std::string_view domain = parts[0];
  // HostOnly comes from the flag field alone; a leading dot on the domain is only stripped.
  cookie.HostOnly = parts[1] != "TRUE";
  if (domain.starts_with('.')) domain.remove_prefix(1);
  cookie.Domain = std::string(domain);
  cookie.Path = std::string(parts[2]);
  cookie.Secure = parts[3] == "TRUE";
  // A non-numeric expiry reads as 0.
  cookie.Expires = std::strtoll(std::string(parts[4]).c_str(), nullptr, 10);
  cookie.Name = std::string(parts[5]);
  cookie.Value = std::string(line);
  return cookie;
}

// Codes not listed here, such as a write error or a callback abort, fall to Transport; the callers
// test their own flags first.
THttpErrorKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return THttpErrorKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return THttpErrorKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return THttpErrorKind::Tls;
    case CURLE_FILESIZE_EXCEEDED:
      return THttpErrorKind::TooLarge;
    default:
      return THttpErrorKind::Transport;
  }
}

// curl_global_init must run once before any handle is made; call_once also covers clients built on
// several threads.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

template <typename T>
void Set(CURL* c, CURLoption option, T value) {
  if (curl_easy_setopt(c, option, value) != CURLE_OK) {
    throw EHttpError(THttpErrorKind::Transport, "HTTP client option refused");
  }
}

// A curl handle for one request. The scheme is checked here as well as by
// curl, so no other scheme is ever opened.
std::unique_ptr<CURL, EasyCloser> OpenEasy(const std::string& url) {
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
    throw EHttpError(THttpErrorKind::Transport, "Unsupported protocol: only http and https");
  }
  std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
  if (!easy) throw EHttpError(THttpErrorKind::Transport, "HTTP client unavailable");
  return easy;
}

}  // namespace

CurlHttpClient::CurlHttpClient() { GlobalInit(); }

THttpReply CurlHttpClient::Send(const THttpRequest& request, const THttpOptions& options) {
  std::unique_ptr<CURL, EasyCloser> easy = OpenEasy(request.Url);
  CURL* c = easy.get();

  // The Transfer and errorText must outlive curl_easy_perform, since curl writes into both during
  // it.
  Transfer t;
  t.cap = options.MaxReplyBytes;
  t.extraCaFile = options.ExtraCaFile;
  char errorText[CURL_ERROR_SIZE] = {};

  Set(c, CURLOPT_URL, request.Url.c_str());
  Set(c, CURLOPT_PROTOCOLS_STR, "http,https");
  Set(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With MaxRedirects 0, a 3xx is not followed and fails below as a status error.
  Set(c, CURLOPT_FOLLOWLOCATION, options.MaxRedirects > 0 ? 1L : 0L);
  Set(c, CURLOPT_MAXREDIRS, static_cast<long>(options.MaxRedirects));
  // Options supply an empty proxy outside tests, and libcurl takes an empty string as no proxy,
  // overriding environment variables.
  Set(c, CURLOPT_PROXY, options.Proxy.c_str());
  // The engine is also on when redirects are allowed, so cookies set by one hop go with the next.
  const bool cookies = !options.Cookies.empty() || options.MaxRedirects > 0;
  if (cookies) {
    // An empty file name turns on curl's cookie engine without reading a file.
    Set(c, CURLOPT_COOKIEFILE, "");  // the in-memory cookie engine, no file
    for (const THttpCookie& cookie : options.Cookies) {
      const std::string line = CookieLine(cookie);
      Set(c, CURLOPT_COOKIELIST, line.c_str());
    }
  }
  // curl's timeouts then use no signals, which would be unsafe in a threaded program.
  Set(c, CURLOPT_NOSIGNAL, 1L);
  Set(c, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(c, CURLOPT_SSL_VERIFYHOST, 2L);
  Set(c, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
  Set(c, CURLOPT_SSL_CTX_DATA, &t);
  Set(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.ConnectTimeoutMs));
  Set(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TransferTimeoutMs));
  // A reply whose declared length exceeds the cap fails before its body; OnBody enforces the cap
  // on replies without a length.
  Set(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxReplyBytes));
  Set(c, CURLOPT_HTTP_VERSION,
      static_cast<long>(request.Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
  Set(c, CURLOPT_WRITEFUNCTION, &OnBody);
  Set(c, CURLOPT_WRITEDATA, &t);
  Set(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  Set(c, CURLOPT_HEADERDATA, &t);
  Set(c, CURLOPT_ERRORBUFFER, errorText);

  if (request.Method == "GET") {
    Set(c, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "POST") {
    Set(c, CURLOPT_POST, 1L);
    // Giving the size sends the body whole even if it holds zero bytes.
    Set(c, CURLOPT_POSTFIELDS, request.Body.data());
    Set(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  } else {
    Set(c, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    if (!request.Body.empty()) {
      Set(c, CURLOPT_POSTFIELDS, request.Body.data());
      Set(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    }
  }

  // The caller's headers, and curl's own defaults switched off.
  std::unique_ptr<curl_slist, ListCloser> headers;
  auto add = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw EHttpError(THttpErrorKind::Transport, "HTTP client out of memory");
    // Once the list is non-empty, curl_slist_append returns the same head, so the pointer is
    // released first; reset alone would free the list it is handed. On failure the old list stays
    // owned.
    headers.release();
    headers.reset(next);
  };
  for (const auto& [name, value] : request.Headers) add(name + ": " + value);
  // An empty value removes the header curl would add itself; Accept and Content-Type defaults are
  // dropped the same way unless the caller sets them.
  add("Expect:");
  if (!HasHeader(request, "accept")) add("Accept:");
  if (!HasHeader(request, "content-type")) add("Content-Type:");
  Set(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    // A write error caused by the cap is reported as TooLarge, with the cap in the message instead
    // of curl's text.
    const THttpErrorKind kind = t.tooLarge ? THttpErrorKind::TooLarge : KindOf(code);
    std::string message = errorText[0] ? std::string(errorText) : curl_easy_strerror(code);
    if (kind == THttpErrorKind::TooLarge) {
      message = "Reply larger than " + std::to_string(options.MaxReplyBytes) + " bytes";
    }
    throw EHttpError(kind, message);
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    // The message is the last status line, such as "HTTP/1.1 404 Not Found", and the status number
    // travels with it.
    const std::string line =
        t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
    throw EHttpError(THttpErrorKind::Status, line, static_cast<int>(status));
  }
  THttpReply reply{static_cast<int>(status), std::move(t.statusLine), std::move(t.body), {}, {}, {}};
  char* text = nullptr;
  // The strings belong to the handle, so they are copied before it closes.
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &text) == CURLE_OK && text) reply.ContentType = text;
  text = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &text) == CURLE_OK && text) reply.EffectiveUrl = text;
  if (cookies) {
    curl_slist* list = nullptr;
    // The list holds the cookies given plus any the reply or its redirects set; lines that do not
    // parse are skipped.
    if (curl_easy_getinfo(c, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
      std::unique_ptr<curl_slist, ListCloser> owned(list);
      for (curl_slist* item = list; item; item = item->next) {
        if (auto cookie = ParseCookieLine(item->data)) reply.Cookies.push_back(std::move(*cookie));
      }
    }
  }
  return reply;
}

THttpReply CurlHttpClient::Download(const THttpRequest& request, const THttpDownloadOptions& options,
                                    const THttpSink& sink, const THttpProgress& progress) {
  std::unique_ptr<CURL, EasyCloser> easy = OpenEasy(request.Url);
  CURL* c = easy.get();

  Transfer t;
  // No cookies, proxy or redirects here; a 3xx fails as a status error.
  t.extraCaFile = options.ExtraCaFile;
  t.sink = &sink;
  t.progress = &progress;
  t.maxBytes = options.MaxBytes;
  // OnDownloadBody reads the response code through this handle.
  t.easy = c;
  char errorText[CURL_ERROR_SIZE] = {};

  Set(c, CURLOPT_URL, request.Url.c_str());
  Set(c, CURLOPT_PROTOCOLS_STR, "http,https");
  Set(c, CURLOPT_FOLLOWLOCATION, 0L);
  Set(c, CURLOPT_PROXY, "");
  Set(c, CURLOPT_NOSIGNAL, 1L);
  Set(c, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(c, CURLOPT_SSL_VERIFYHOST, 2L);
  Set(c, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
  Set(c, CURLOPT_SSL_CTX_DATA, &t);
  Set(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.ConnectTimeoutMs));
  // No limit for the whole transfer; a stall is less than one byte a second
  // for the whole stall time.
  const long stallSeconds = std::max(1L, static_cast<long>((options.StallTimeoutMs + 999) / 1000));
  Set(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Set(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  Set(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBytes));
  Set(c, CURLOPT_HTTPGET, 1L);
  Set(c, CURLOPT_WRITEFUNCTION, &OnDownloadBody);
  Set(c, CURLOPT_WRITEDATA, &t);
  Set(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  Set(c, CURLOPT_HEADERDATA, &t);
  // Without this curl never calls the progress function.
  Set(c, CURLOPT_NOPROGRESS, 0L);
  Set(c, CURLOPT_XFERINFOFUNCTION, &OnDownloadProgress);
  Set(c, CURLOPT_XFERINFODATA, &t);
  Set(c, CURLOPT_ERRORBUFFER, errorText);

  std::unique_ptr<curl_slist, ListCloser> headers;
  auto add = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw EHttpError(THttpErrorKind::Transport, "HTTP client out of memory");
    headers.release();
    headers.reset(next);
  };
  for (const auto& [name, value] : request.Headers) add(name + ": " + value);
  if (!HasHeader(request, "accept")) add("Accept:");
  Set(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);
  // An exception from the sink or the progress function wins over curl's code, which only reports
  // the abort it caused.
  if (t.sinkError) std::rethrow_exception(t.sinkError);
  if (code != CURLE_OK) {
    if (t.cancelled) throw EHttpError(THttpErrorKind::Cancelled, "Download stopped");
    const THttpErrorKind kind = t.tooLarge ? THttpErrorKind::TooLarge : KindOf(code);
    std::string message = errorText[0] ? std::string(errorText) : curl_easy_strerror(code);
    if (kind == THttpErrorKind::TooLarge) message = "Reply larger than " + std::to_string(options.MaxBytes) + " bytes";
    throw EHttpError(kind, message);
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    const std::string line = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
    throw EHttpError(THttpErrorKind::Status, line, static_cast<int>(status));
  }
  // The body went to the sink, so the reply carries only the status.
  THttpReply reply;
  reply.Status = static_cast<int>(status);
  reply.StatusLine = std::move(t.statusLine);
  return reply;
}

}  // namespace quillo
