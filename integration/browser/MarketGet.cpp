/*
 * Fetches a marketplace page over HTTP with the embedded browsers' cookies and returns its text as
 * UTF-8. MarketGet sends the request, hands the reply's cookies back, then asks ReplyCharset which
 * charset the reply names. ReplyCharset looks at the Content-Type header first, then at the <meta>
 * tags in the first 4096 bytes of the body, and CharsetIn reads the value after "charset=" in
 * each.
 */
#include "integration/browser/MarketGet.h"

#include <cctype>

#include "platform/ports/BrowserPort.h"
#include "platform/ports/HttpPort.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char cast keeps bytes above 127, such as GBK or UTF-8 text, from reaching
  // std::tolower as negative values.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The value after "charset=" in text (quotes and blanks dropped), or empty.
std::string CharsetIn(std::string_view text) {
  const std::string lower = Lower(text);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  // 8 is the length of "charset="; the value ends at the first character that is not a letter,
  // digit, "-" or "_", so charset="gbk"; gives "gbk".
  std::size_t i = at + 8;
  while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
  std::size_t e = i;
  while (e < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[e])) || lower[e] == '-' || lower[e] == '_'))
    ++e;
  return lower.substr(i, e - i);
}

}  // namespace

std::string ReplyCharset(std::string_view contentType, std::string_view body) {
  if (std::string named = CharsetIn(contentType); !named.empty()) return named;
  // Only the page's head can name it; a meta tag further down is content.
  const std::string_view head = body.substr(0, 4096);
  const std::string lower = Lower(head);
  for (std::size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 5)) {
    // Lower keeps the length, so positions in lower are also positions in head; a tag with no ">"
    // runs to the end of the 4096 bytes.
    const std::size_t end = lower.find('>', at);
    if (std::string named = CharsetIn(head.substr(at, end == std::string::npos ? std::string::npos : end - at));
        !named.empty())
      return named;
  }
  return {};
}

std::string MarketGet(const std::string& url, int ms) {
  THttpRequest request;
  request.Url = url;
  request.Headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
  THttpOptions options;
  options.ConnectTimeoutMs = ms;
  options.TransferTimeoutMs = ms;
  options.MaxRedirects = kMarketGetRedirects;
  IBrowserCookies* cookies = InstalledPort<IBrowserCookies>();
  if (cookies) options.Cookies = cookies->CookiesFor(url);
  THttpReply reply;
  try {
    reply = HttpClient().Send(request, options);
  } catch (const EHttpError&) {
    return {};
  }
  // Cookies go back only after a reply arrived, because an EHttpError has already returned the
  // empty text.
  if (cookies) cookies->Store(reply.Cookies);
  const std::string charset = ReplyCharset(reply.ContentType, reply.Body);
  // Any other name, and no name at all, is decoded as GBK.
  if (charset == "utf-8" || charset == "utf8") return reply.Body;
  return GbkToUtf8(reply.Body);
}

}  // namespace quillo
