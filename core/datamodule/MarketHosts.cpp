/*
 * Holds one scheme and host per marketplace role. Each role starts from the built-in table and is
 * replaced by a valid value from the settings section. Load parses one key per role, and the
 * accessors build origins, URLs and escaped host patterns from the held entries. UrlOnHost
 * compares a URL's host with a role's host. MarketHosts returns one shared instance, built on
 * first use.
 */
#include "core/datamodule/MarketHosts.h"

#include <cctype>
#include <iterator>

#include "core/text/RegexQuote.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

struct TDefault {
  TMarketRole role;
  const char* key;
  const char* scheme;
  const char* host;
};

// The built-in hosts, one line per role.
constexpr TDefault kDefaults[] = {
    {TMarketRole::Login, "Login", "https", "login.taobao.com"},
    {TMarketRole::Trade, "Trade", "https", "trade.taobao.com"},
    {TMarketRole::Seller, "Seller", "https", "myseller.taobao.com"},
    {TMarketRole::Item, "Item", "https", "item.taobao.com"},
    {TMarketRole::Distributor, "Distributor", "https", "gongxiao.tmall.com"},
    {TMarketRole::DistributorLogin, "DistributorLogin", "https", "login.taobao.com"},
    {TMarketRole::MarketDomain, "MarketDomain", "https", "taobao.com"},
    {TMarketRole::Logistics, "Logistics", "https", "wuliu.taobao.com"},
    {TMarketRole::Images, "Images", "https", "img.alicdn.com"},
    {TMarketRole::MallTrade, "MallTrade", "https", "trade.tmall.com"},
    {TMarketRole::MallDomain, "MallDomain", "https", "tmall.com"},
};
// Key indexes this table by role number, so its order must follow TMarketRole; the constructor
// instead uses each line's role.
static_assert(std::size(kDefaults) == kMarketRoleCount, "one default per role, in the order of TMarketRole");

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// Only letters, digits, '.' and '-' pass, with no dot at either end. "shop-1.example" passes;
// "host:8080" and "host/x" fail, which is how Load drops values that carry a port or a path.
bool IsHost(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return false;
  for (char ch : host) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-') return false;
  }
  return true;
}

std::string UrlHost(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return {};
  url.remove_prefix(colon + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  url = url.substr(0, url.find(':'));
  return Lower(url);
}

}  // namespace

TMarketHosts::TMarketHosts() {
  for (const TDefault& d : kDefaults) entries_[static_cast<int>(d.role)] = {d.scheme, d.host};
}

const char* TMarketHosts::Key(TMarketRole role) { return kDefaults[static_cast<int>(role)].key; }

void TMarketHosts::Load(const std::string& settingsFile) {
  const TIniFile ini(settingsFile);
  for (const TDefault& d : kDefaults) {
    // A missing or empty value keeps the role's default.
    std::string value = ini.ReadString(kMarketHostSection, d.key, "");
    if (value.empty()) continue;
    std::string scheme = "https";
    if (const std::size_t colon = value.find("://"); colon != std::string::npos) {
      scheme = Lower(value.substr(0, colon));
      value.erase(0, colon + 3);
    }
    if (scheme != "http" && scheme != "https") continue;
    value = Lower(value);
    // The host is lower-cased before the check, so "Trade.Example.COM" is stored as
    // "trade.example.com" and compares equal to UrlHost's lower-cased result.
    if (!IsHost(value)) continue;
    entries_[static_cast<int>(d.role)] = {scheme, value};
  }
}

const std::string& TMarketHosts::Scheme(TMarketRole role) const { return entries_[static_cast<int>(role)].scheme; }
const std::string& TMarketHosts::Host(TMarketRole role) const { return entries_[static_cast<int>(role)].host; }

std::string TMarketHosts::Origin(TMarketRole role) const { return Scheme(role) + "://" + Host(role); }

std::string TMarketHosts::Url(TMarketRole role, std::string_view path) const {
  return Origin(role) + std::string(path);
}

std::string TMarketHosts::HostPattern(TMarketRole role) const { return QuoteRegExMetaChars(Host(role)); }

bool TMarketHosts::UrlOnHost(TMarketRole role, std::string_view url) const {
  const std::string host = UrlHost(url);
  const std::string& own = Host(role);
  if (host == own) return true;
  // A sub-domain needs a dot right before the role's host. With host "example.com",
  // "a.example.com" matches but "myexample.com" does not, even though it ends with the host.
  return host.size() > own.size() && host.ends_with(own) && host[host.size() - own.size() - 1] == '.';
}

TMarketHosts& MarketHosts() {
  // A function-local static, built with the defaults on the first call and shared afterwards.
  static TMarketHosts hosts;
  return hosts;
}

}  // namespace quillo
