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

// What the update button and the template download say when the build
// names no update server.
inline constexpr const char* kNoUpdateServerText =
    "未设置升级服务器，无法在线升级或获取模板。\n"
    "升级服务器的地址在编译本程序时设置：CMake 变量 QUILLO_UPDATE_SERVERS"
    "（例如 https://主机名/QuilloUP/; ），详见 README.md 的“Update server addresses”一节。";

// Whether the build names at least one update server.
bool UpdateServersSet(const TUpdateConfig& config);

// Addresses the program fetches from: https, or plain http to this machine
// only (a local test server), so nobody on the way can change what arrives.
bool UpdateAddressAllowed(std::string_view url);

}  // namespace quillo
