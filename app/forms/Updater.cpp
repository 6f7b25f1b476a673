/*
 * Finds, replaces and starts the updater in the program folder using POSIX file calls. IsPlainFile
 * refuses links and non-regular files before anything is read or run. InstallDownloadedUpdater
 * copies the downloaded file through CopyBytes into a temporary file beside the target, then
 * renames it into place.
 */
#include "app/forms/Updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/text/qmvfun.h"
#include "platform/ports/Processes.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kDefaultUpdaterVersion = "1.00";

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link never counts as a plain file.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CopyBytes(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    // Interrupted reads and writes are retried. A write may take only part of the buffer, so the
    // inner loop continues from done.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, std::size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

}  // namespace

std::string LocalUpdaterVersion(const std::string& exePath) {
  std::string version;
  GetFileVersionValue(exePath + kUpdaterFile, "ProductVersion", version);
  return version.empty() ? kDefaultUpdaterVersion : version;
}

bool InstallDownloadedUpdater(const std::string& exePath) {
  const std::string source = exePath + kUpdaterDownloadFolder + kUpdaterFile;
  if (!IsPlainFile(source)) return false;
  // O_NOFOLLOW makes the open fail if a link has been put at the source path since the check.
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  ScopeExit closeIn([in] { ::close(in); });
  // The temporary file sits in the same folder as the target, so rename can replace the target
  // directly.
  std::string temp = exePath + ".updatetool-XXXXXX";
  const int out = ::mkstemp(temp.data());
  if (out < 0) return false;
  bool placed = false;
  // Any failure before the rename removes the temporary file.
  ScopeExit cleanUp([&] {
    if (!placed) ::unlink(temp.c_str());
  });
  // fsync runs before close so the renamed file holds the full contents; a failing close also
  // counts as a failure.
  const bool written = CopyBytes(in, out) && ::fchmod(out, 0755) == 0 && ::fsync(out) == 0;
  if (::close(out) != 0 || !written) return false;
  // rename replaces the old updater (or a link in its place) in one step.
  placed = ::rename(temp.c_str(), (exePath + kUpdaterFile).c_str()) == 0;
  return placed;
}

bool UpdaterPresent(const std::string& exePath) { return IsPlainFile(exePath + kUpdaterFile); }

bool StartUpdater(const std::string& exePath) {
  const std::string path = exePath + kUpdaterFile;
  // Starting requires the plain file and execute permission for this process.
  if (!UpdaterPresent(exePath) || ::access(path.c_str(), X_OK) != 0) return false;
  return StartProcess({path}, true);
}

}  // namespace quillo
