/*
 * Keeps one program-wide TUpdateConfig, filled from the build's macros on the first call to
 * UpdateConfig(), and derives addresses from its ';'-terminated Servers list. Only the first entry
 * feeds the template address; any non-empty entry counts as a server.
 */
#include "core/state/UpdateConfig.h"

#include "UpdateConfigDefaults.h"

namespace quillo {
namespace {

// Lowers only ASCII capitals of text, so prefix must already be lowercase, as every caller here
// passes it.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

TUpdateConfig DefaultUpdateConfig() {
  TUpdateConfig config;
  config.Servers = QUILLO_UPDATE_SERVERS;
  config.NoticeServer = QUILLO_UPDATE_NOTICE_SERVER;
  config.DownloadPage = QUILLO_DOWNLOAD_PAGE;
  return config;
}

TUpdateConfig& UpdateConfig() {
  // Built once on the first call; changes made through the returned reference last for the run.
  static TUpdateConfig config = DefaultUpdateConfig();
  return config;
}

std::string TemplateFolderAddress(const TUpdateConfig& config) {
  const std::string_view first = std::string_view(config.Servers).substr(0, config.Servers.find(';'));
  const std::size_t scheme = first.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::size_t path = first.find('/', scheme + 3);
  return std::string(first.substr(0, path)) + config.TemplateFolder;
}

bool UpdateServersSet(const TUpdateConfig& config) {
  // The chooser lists the texts before each ";": one that is not empty.
  std::size_t start = 0;
  // Only entries closed by ';' count: "a/" gives false, ";;b/;" gives true.
  for (std::size_t end; (end = config.Servers.find(';', start)) != std::string::npos; start = end + 1)
    if (end > start) return true;
  return false;
}

bool UpdateAddressAllowed(std::string_view url) {
  // An https address needs only something after the scheme; its host is not checked.
  if (StartsWithNoCase(url, "https://")) return url.size() > 8;
  if (!StartsWithNoCase(url, "http://")) return false;
  // The host exactly, so "127.0.0.1.example.com" is not this machine.
  std::string_view rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) return false;  // no user part
  std::string_view host = rest;
  if (host.starts_with("[")) {
    // A '[' without ']' gives npos + 1 = 0, an empty host that matches nothing.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  // Exactly nine characters, so "localhost.x" or "localhost:" leftovers fail.
  return host == "127.0.0.1" || host == "[::1]" || (host.size() == 9 && StartsWithNoCase(host, "localhost"));
}

}  // namespace quillo
