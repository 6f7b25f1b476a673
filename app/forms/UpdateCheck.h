#pragma once
// The update check: the version files of an update server against the
// program's own versions. Six seconds after start a sliding notice names
// what is newer; the button "软件升级" lets the seller choose a server and
// says what is newer and where to get it. Nothing downloaded is ever run:
// the Windows updater of the original cannot run here and is not fetched.
#include <functional>
#include <string>
#include <string_view>

namespace quillo {

class TDataModule1;
struct TProgramState;
struct TUpdateConfig;

inline constexpr const char* kOwnProgramVersion = "7.687";
inline constexpr std::size_t kMaxVersionFileBytes = 4096;

// "version.txt" cut at its first "-P": the program's version before it, the
// collection rules' after it. Without "-P" the program part is empty and the
// rule part is the text without its first character.
struct TVersionParts {
  std::string Program;
  std::string Rules;
};
TVersionParts SplitVersionText(std::string_view text);
// A version file's body without a leading byte-order mark, blanks and line breaks.
std::string VersionBody(std::string_view body);
// A version from a server: its number, 0 for a text that is not one.
double RemoteVersion(std::string_view text);
// One of our own versions: its number; a text that is not one raises EConvertError.
double LocalVersion(std::string_view text);
// GET of a version file: its body (VersionBody), empty when the address is
// not one the program fetches from, the request fails or the body is over
// 4 KiB. The request blocks (as the original's did), for timeoutMs at most.
inline constexpr int kVersionFileTimeoutMs = 10000;
std::string ReadVersionFile(const std::string& url, int timeoutMs = kVersionFileTimeoutMs);

class TUpdateCheck {
 public:
  TUpdateCheck(TProgramState& program, TDataModule1& dm, const TUpdateConfig& config);

  // The tick of the start-up timer: what the notice server announces as
  // newer, in a sliding notice of 30 seconds; nothing when nothing is.
  void ShowNotice();
  // The button: the server chooser, then the versions compared; newer
  // parts are named in one message with the way to the download page.
  void UpdateBtnClick();

  // Opens the download page (RunFile; tests record it).
  std::function<void(const std::string&)> OpenPage;
  // How long one version file may take.
  int TimeoutMs = kVersionFileTimeoutMs;

 private:
  std::string LocalDatabaseVersion();

  TProgramState& program_;
  TDataModule1& dm_;
  const TUpdateConfig& config_;
};

}  // namespace quillo
