#include "app/forms/DatabaseBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "dbengine/dataset/KelpDatabaseCopy.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/InOutError.h"

namespace quillo {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::string BackupDatabaseFile(const std::string& exePath, TDateTime now) {
  const std::string source = exePath + kRegulationFile;
  const std::string folder = exePath + "Backup/";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw EBackupFailed(Reason("cannot make " + folder));

  // Written under a temporary name first, so a copy cut short never looks
  // like a backup.
  std::string temp = folder + ".regulation-XXXXXX";
  Fd out(::mkstemp(temp.data()));  // mode 0600
  if (out.get() < 0) throw EBackupFailed(Reason("cannot create a file in " + folder));
  try {
    // Another program (or a second window) may be writing the database:
    // the bytes are taken under the lock every writer holds, and the copy
    // counts only once it reads back whole.
    try {
      CopyDatabaseFileLocked(source, out.get());
    } catch (const EDatabaseError& e) {
      throw EBackupFailed(std::string("cannot copy ") + source + ": " + e.what());
    } catch (const EInOutError& e) {
      throw EBackupFailed(e.what());
    }
    if (::fsync(out.get()) != 0) throw EBackupFailed(Reason("cannot flush the backup"));
    if (::close(out.release()) != 0) throw EBackupFailed(Reason("cannot close the backup"));
    try {
      VerifyDatabaseFile(temp, FixedDatabasePassword());
    } catch (const EDatabaseError& e) {
      throw EBackupFailed(std::string("the copy does not read back whole: ") + e.what());
    }
    const std::string stem = folder + "regulation-" + FormatDateTime("yyyymmdd-hhnnss", now);
    for (int n = 1;; ++n) {
      const std::string target = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".tdb";
      // link() refuses a name that exists, where rename() would replace it.
      if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) ::fsync(dir.get());
        return target;
      }
      if (errno != EEXIST || n >= 100) throw EBackupFailed(Reason("cannot name the backup " + target));
    }
  } catch (const EBackupFailed&) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace quillo
