/*
 * Replaces a file by writing a uniquely named temporary file beside it, syncing it and renaming it
 * over the target. ReadWholeFile is the matching read. The temporary file sits in the target's
 * folder because rename replaces atomically only within one file system.
 */
#include "platform/files/AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace quillo {
namespace {

// A write may take fewer bytes than it was given, so the loop repeats until all are written; a
// call cut short by a signal is retried.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives the folder whose entry the rename changes: "a/b" gives "a", "b" gives ".", and "/b" gives
// "/".
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The process id, a shared counter and a random number keep names apart across processes and
// threads, for example "x.ini.tmp4321_0_123456".
std::string TempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
         std::to_string(rng() % 1000000);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned newFileMode) {
  struct stat old {};
  const bool hadFile = ::stat(path.c_str(), &old) == 0;
  std::string temp;
  int fd = -1;
  // O_EXCL refuses a name that already exists (EEXIST), and then a fresh name is tried, up to 16
  // times; any other error ends the call at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = TempNameFor(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                hadFile ? 0600 : static_cast<mode_t>(newFileMode & 07777));
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  if (ok && hadFile) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  // errno is kept here so that close or unlink cannot overwrite the failing call's error number.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  }
  // Make the rename itself durable; failure here does not undo the write.
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing) {
  if (missing) *missing = false;
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT counts as missing; a file that exists but cannot be opened, for example for lack
    // of permission, returns false with missing left false.
    if (missing) *missing = errno == ENOENT;
    return false;
  }
  // The file is read in 64 KiB pieces until read returns 0; a read cut short by a signal is
  // retried.
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace quillo
