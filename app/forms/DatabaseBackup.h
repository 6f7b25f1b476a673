#pragma once
// A copy of the program's database kept before a step that cannot be undone
// (emptying all orders): ExePath + "Backup/regulation-yyyymmdd-hhmmss.tdb",
// readable by its owner only, flushed to disk before it counts as made.
#include <stdexcept>
#include <string>

#include "platform/text/DateTime.h"

namespace quillo {

class EBackupFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies exePath + "regulation.tdb" into exePath + "Backup/" (made owner-only
// when missing) under the time stamp of now; a name already taken gets "-2",
// "-3", ... so no earlier copy is replaced. Returns the copy's path; raises
// EBackupFailed with the reason when no complete copy could be made (no
// partial file is left behind).
std::string BackupDatabaseFile(const std::string& exePath, TDateTime now);

}  // namespace quillo
