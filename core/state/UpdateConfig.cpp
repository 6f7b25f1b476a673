#include "core/state/UpdateConfig.h"

#include <cctype>
#include <cstdlib>

#ifndef QUILLO_UPDATE_SERVERS
#define QUILLO_UPDATE_SERVERS ""
#endif
#ifndef QUILLO_UPDATE_NOTICE_SERVER
#define QUILLO_UPDATE_NOTICE_SERVER ""
#endif
#ifndef QUILLO_UPDATE_TEMPLATE_FOLDER
#define QUILLO_UPDATE_TEMPLATE_FOLDER ""
#endif
#ifndef QUILLO_UPDATE_DOWNLOAD_PAGE
#define QUILLO_UPDATE_DOWNLOAD_PAGE ""
#endif

namespace quillo {
namespace {

std::string Setting(const char* name, const char* buildDefault) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string(buildDefault);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 2, digits = 0;  // "127" done, the second part begins
  for (std::size_t i = 4; i < host.size(); ++i) {
    const char c = host[i];
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4 && digits > 0;
}

}  // namespace

std::vector<std::string> TUpdateConfig::ServerList() const {
  std::vector<std::string> servers;
  std::string_view rest = Servers;
  for (std::size_t end = rest.find(';'); end != std::string_view::npos; end = rest.find(';')) {
    servers.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return servers;
}

std::string TUpdateConfig::TemplateFolderUrl() const {
  if (!TemplateFolder.empty()) return TemplateFolder;
  const std::vector<std::string> servers = ServerList();
  if (servers.empty()) return {};
  const std::string& first = servers.front();
  const std::size_t scheme = first.find("://");
  if (scheme == std::string::npos) return {};
  const std::size_t path = first.find('/', scheme + 3);
  return first.substr(0, path) + kTemplateFolderPath;
}

TUpdateConfig TUpdateConfig::Load() {
  TUpdateConfig config;
  config.Servers = Setting("QUILLO_UPDATE_SERVERS", QUILLO_UPDATE_SERVERS);
  config.NoticeServer = Setting("QUILLO_UPDATE_NOTICE_SERVER", QUILLO_UPDATE_NOTICE_SERVER);
  config.TemplateFolder = Setting("QUILLO_UPDATE_TEMPLATE_FOLDER", QUILLO_UPDATE_TEMPLATE_FOLDER);
  config.DownloadPage = Setting("QUILLO_UPDATE_DOWNLOAD_PAGE", QUILLO_UPDATE_DOWNLOAD_PAGE);
  return config;
}

bool IsAllowedUpdateUrl(std::string_view url) {
  const std::string lower = Lower(url);
  if (lower.starts_with("https://")) {
    const std::string_view authority = std::string_view(lower).substr(8, lower.find_first_of("/?#", 8) - 8);
    return !authority.empty() && authority.find('@') == std::string_view::npos;
  }
  if (!lower.starts_with("http://")) return false;
  const std::size_t end = lower.find_first_of("/?#", 7);
  std::string authority = lower.substr(7, end == std::string::npos ? std::string::npos : end - 7);
  if (authority.find('@') != std::string::npos) return false;  // user info hides the real host
  std::string host = authority;
  if (host.starts_with("[")) {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return false;
    host = host.substr(0, close + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  return IsLoopbackHost(host);
}

}  // namespace quillo
