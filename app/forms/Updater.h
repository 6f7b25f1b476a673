#pragma once
// The outside updater "updatetool.exe" in the program folder: its version,
// putting a downloaded one in its place, and starting it. The updater
// arrives as "updatetool.zip" from an update server the program fetches
// from only over https (or from this machine), unpacked by the zip reader
// (no name leaves "UPTemp", no link, bounded size); on Linux the file of
// that name is the program itself, made executable when it is put in place.
#include <string>

namespace quillo {

inline constexpr const char* kUpdaterFile = "updatetool.exe";
inline constexpr const char* kUpdaterDownloadFolder = "UPTemp/";
inline constexpr const char* kUpdaterMissingText = "未找到软件升级工具,请与软件供应商联系或重新点击升级按钮下载";

// The ProductVersion of exePath + "updatetool.exe" where the file carries a
// version resource; "1.00" when it is missing or carries none.
std::string LocalUpdaterVersion(const std::string& exePath);

// Copies exePath + "UPTemp/updatetool.exe" over exePath + "updatetool.exe"
// (a plain file only, through a temporary name, owner-writable and
// executable); false, with the old updater kept, when that fails.
bool InstallDownloadedUpdater(const std::string& exePath);

// Whether exePath + "updatetool.exe" is there as a plain file (not a link).
bool UpdaterPresent(const std::string& exePath);

// Starts it in its own session, without waiting; false when it cannot start.
bool StartUpdater(const std::string& exePath);

}  // namespace quillo
