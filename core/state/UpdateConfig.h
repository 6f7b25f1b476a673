#pragma once
// Where the update server is: the servers the seller chooses from, the one
// asked by the start-up notice, the folder of template packs and the
// download page. The addresses come from build settings (CMake cache
// variables QUILLO_UPDATE_SERVERS, QUILLO_UPDATE_NOTICE_SERVER,
// QUILLO_UPDATE_TEMPLATE_FOLDER, QUILLO_UPDATE_DOWNLOAD_PAGE); no host is
// written into the code. The environment variables of the same names
// override them for a run (a test server, a company mirror).
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Path of the update folder on every server, and of its template packs.
inline constexpr const char* kUpdateFolderPath = "/QuilloUP/";
inline constexpr const char* kTemplateFolderPath = "/QuilloUP/MB/";

struct TUpdateConfig {
  // Base addresses of the update servers, each ended by ";"
  // ("https://a.example/QuilloUP/;https://b.example/QuilloUP/;").
  std::string Servers;
  // Base address of the server asked by the start-up notice.
  std::string NoticeServer;
  // Address of the template packs, its path "/QuilloUP/MB/". Left empty, it
  // is the first server's origin + that path.
  std::string TemplateFolder;
  // Page the seller is sent to for a manual download.
  std::string DownloadPage;

  // The servers in order: the text before each ";" (a text after the last
  // ";" is no server).
  std::vector<std::string> ServerList() const;
  // TemplateFolder, or the one derived from the first server; empty when
  // neither is there.
  std::string TemplateFolderUrl() const;

  // The build settings, each overridden by its environment variable.
  static TUpdateConfig Load();
};

// Whether an address may be fetched from the update server: https, or
// plain http to the loopback host only (a local test or mirror server).
// Anything else (plain http elsewhere, other schemes, user info) is refused.
bool IsAllowedUpdateUrl(std::string_view url);

}  // namespace quillo
