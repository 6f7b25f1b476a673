#pragma once
// The update check: the version files of an update server against the
// program's own versions. Six seconds after start a sliding notice names
// what is newer; the button "软件升级" lets the seller choose a server,
// brings the outside updater up to date (its "updatetool.zip" through the
// download window) and starts it when anything is newer. Its requests run
// under the progress window, whose stop button ends the check.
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
// 4 KiB. keepGoing runs while it waits (about once a second: the caller's
// window events); false from it stops the request.
inline constexpr int kVersionFileTimeoutMs = 10000;
std::string ReadVersionFile(const std::string& url, int timeoutMs = kVersionFileTimeoutMs,
                            const std::function<bool()>& keepGoing = {});

class TUpdateCheck {
 public:
  TUpdateCheck(TProgramState& program, TDataModule1& dm, const TUpdateConfig& config);

  // The tick of the start-up timer: what the notice server announces as
  // newer, in a sliding notice of 30 seconds; nothing when nothing is.
  void ShowNotice();
  // The button: the server chooser, the updater brought up to date, then
  // the versions compared; when something is newer the updater is started.
  void UpdateBtnClick();

  // Opens the download page (RunFile; tests record it).
  std::function<void(const std::string&)> OpenPage;
  // Downloads the updater archive into "UPTemp" through the download
  // window; true on success (tests replace it).
  std::function<bool(const std::string& base)> DownloadUpdater;
  // Starts the updater (tests record it); false when it cannot start.
  std::function<bool()> RunUpdater;
  // How long one version file may take.
  int TimeoutMs = kVersionFileTimeoutMs;

 private:
  std::string LocalDatabaseVersion();
  // A version file under the progress window; empty once stopped.
  std::string Read(const std::string& url, int step);
  void BringUpdaterUpToDate(const std::string& base);
  void ReportNewer(const std::string& newer);

  bool stopped_ = false;

  TProgramState& program_;
  TDataModule1& dm_;
  const TUpdateConfig& config_;
};

}  // namespace quillo
