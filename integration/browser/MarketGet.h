#pragma once
// The simple GET of the marketplace windows: a page fetched as the
// embedded browsers would fetch it, with their cookies, and its text.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr int kMarketGetRedirects = 5;

// GETs url with "Cache-Control: no-cache" and the embedded browsers'
// cookies (the installed IBrowserCookies), within ms milliseconds for the
// connection and again for the whole transfer, following at most 5
// redirects; the cookies the replies set go back to the browsers. The body
// comes as UTF-8 decoded by its charset: the Content-Type header's, else a
// <meta> charset in the page, else GBK. Any failure gives an empty text.
std::string MarketGet(const std::string& url, int ms);

// The charset a reply names (lower case), from its Content-Type header or,
// when that names none, from the page's <meta>; empty when neither does.
std::string ReplyCharset(std::string_view contentType, std::string_view body);

}  // namespace quillo
