#pragma once
// Where the update check and the template packs are fetched: the update
// servers the seller chooses from, the server the start-up notice asks, the
// template folder and the page new versions are downloaded from. The
// defaults come from the build settings (no host is written in the code);
// tests set their fixture server.
#include <string>
#include <string_view>

namespace quillo {

struct TUpdateConfig {
  // Base addresses of the update servers (the folder "QuilloUP/" included,
  // each ending in "/"), each followed by ";".
  std::string Servers;
  // Base address of the server asked six seconds after start.
  std::string NoticeServer;
  // The template packs' folder on a server.
  std::string TemplateFolder = "/QuilloUP/MB/";
  // The page where the seller downloads new versions; empty for none.
  std::string DownloadPage;
};

// The program's configuration: the build's defaults until changed.
TUpdateConfig& UpdateConfig();
TUpdateConfig DefaultUpdateConfig();

// Where the template packs are fetched: the first server's scheme and host
// with TemplateFolder as the path ("https://a.example/QuilloUP/MB/"); empty
// when no server is set.
std::string TemplateFolderAddress(const TUpdateConfig& config);

// Addresses the program fetches from: https, or plain http to this machine
// only (a local test server), so nobody on the way can change what arrives.
bool UpdateAddressAllowed(std::string_view url);

}  // namespace quillo
