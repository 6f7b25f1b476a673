#pragma once
// Where the marketplaces live: scheme and host for each role the program
// reaches. The defaults stand in one table; an installation may override
// any of them in section [MARKETHOST] of "QuilloSet.ini" ("Trade=https://
// trade.example.com"), which the program only reads. Patterns that must
// name a host are built from here with the host escaped, so an overridden
// host matches only itself.
#include <string>
#include <string_view>

namespace quillo {

enum class TMarketRole {
  Login,             // the marketplace's login pages
  Trade,             // the sold-items list and order details
  Seller,            // the seller centre
  Item,              // item pages
  Distributor,       // the distributor platform (supplier orders)
  DistributorLogin,  // the distributor platform's login page
  MarketDomain,      // the marketplace's own domain (pages batch shipping accepts)
  Logistics,         // consign pages and the order details batch shipping checks
  Images,            // the marketplace's pictures (its error page's picture)
};
inline constexpr int kMarketRoleCount = 9;

inline constexpr const char* kMarketHostSection = "MARKETHOST";

class TMarketHosts {
 public:
  TMarketHosts();  // the defaults
  // Overrides from [MARKETHOST] of the settings file; a value is
  // "scheme://host" or a bare host (https). A value with a path, a port or
  // a character a host cannot hold is ignored.
  void Load(const std::string& settingsFile);

  const std::string& Scheme(TMarketRole role) const;
  const std::string& Host(TMarketRole role) const;
  // scheme + "://" + host
  std::string Origin(TMarketRole role) const;
  // Origin + path (path starting with "/").
  std::string Url(TMarketRole role, std::string_view path) const;
  // The host as a pattern of the regular-expression functions.
  std::string HostPattern(TMarketRole role) const;
  // Whether url's host is the role's host or one of its sub-domains.
  bool UrlOnHost(TMarketRole role, std::string_view url) const;
  // The [MARKETHOST] key of a role.
  static const char* Key(TMarketRole role);

 private:
  struct TEntry {
    std::string scheme, host;
  };
  TEntry entries_[kMarketRoleCount];
};

// The program's hosts, loaded at start (TMarketHosts::Load); tests may set them.
TMarketHosts& MarketHosts();

}  // namespace quillo
