/*
 * Decides which cookies apply to a URL by host, scheme and path. TMemoryCookies keeps cookies in
 * memory: a new cookie replaces any stored one with the same domain, path and name, and expired
 * cookies are skipped when storing and when looking up.
 */
#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/ports/BrowserPort.h"

namespace quillo {
namespace {

struct TUrlParts {
  std::string scheme, host, path;
};

TUrlParts SplitUrl(const std::string& url) {
  TUrlParts parts;
  const std::size_t colon = url.find("://");
  if (colon == std::string::npos) return parts;
  for (char ch : url.substr(0, colon)) parts.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::size_t start = colon + 3;
  std::size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (const std::size_t port = authority.rfind(':'); port != std::string::npos) authority.erase(port);
  for (char ch : authority) parts.host += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A URL with no path, or with '?' or '#' right after the authority, gets "/".
  parts.path = end == std::string::npos || url[end] != '/' ? "/" : url.substr(end, url.find_first_of("?#", end) - end);
  return parts;
}

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

bool SameCookie(const THttpCookie& a, const THttpCookie& b) {
  return Lower(a.Domain) == Lower(b.Domain) && a.Path == b.Path && a.Name == b.Name;
}

}  // namespace

bool CookieMatchesUrl(const THttpCookie& cookie, const std::string& url) {
  const TUrlParts parts = SplitUrl(url);
  if (parts.host.empty()) return false;
  const std::string domain = Lower(cookie.Domain);
  // A host-only cookie needs the exact host. Otherwise a subdomain fits when a dot comes before
  // the domain, so "a.example.com" fits "example.com" but "badexample.com" does not.
  const bool hostFits = parts.host == domain ||
                        (!cookie.HostOnly && parts.host.size() > domain.size() &&
                         parts.host.ends_with(domain) && parts.host[parts.host.size() - domain.size() - 1] == '.');
  if (!hostFits) return false;
  if (cookie.Secure && parts.scheme != "https") return false;
  const std::string& path = cookie.Path.empty() ? std::string("/") : cookie.Path;
  if (!parts.path.starts_with(path)) return false;
  // Paths match whole segments: "/a" fits "/a" and "/a/b" but not "/ab".
  return path.ends_with('/') || parts.path.size() == path.size() || parts.path[path.size()] == '/';
}

std::vector<THttpCookie> TMemoryCookies::CookiesFor(const std::string& url) {
  std::vector<THttpCookie> result;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const THttpCookie& cookie : cookies_) {
    // Expires 0 marks a session cookie, which is kept until removed.
    if (cookie.Expires != 0 && cookie.Expires <= now) continue;
    if (CookieMatchesUrl(cookie, url)) result.push_back(cookie);
  }
  return result;
}

void TMemoryCookies::Store(const std::vector<THttpCookie>& cookies) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const THttpCookie& cookie : cookies) {
    // Removing first means an already expired cookie still deletes its stored twin.
    Remove(cookie);
    if (cookie.Expires == 0 || cookie.Expires > now) cookies_.push_back(cookie);
  }
}

void TMemoryCookies::Remove(const THttpCookie& cookie) {
  // Domains compare without regard to case, while paths and names must match exactly.
  std::erase_if(cookies_, [&](const THttpCookie& kept) { return SameCookie(kept, cookie); });
}

}  // namespace quillo
