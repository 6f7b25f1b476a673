#pragma once
// A copy of a database file that is one state of it, whatever other
// programs write meanwhile, and that is checked before anybody relies on it.
#include <string>

namespace quillo {

// Writes the bytes of the database file source to the open file descriptor
// destFd (from its position) while holding the database lock every writer
// takes, after a journal a stopped writer left has been played back, so
// the copy never mixes two states. EDatabaseError when the source cannot be
// opened or locked; the errno-carrying EInOutError when the copy cannot be
// written.
void CopyDatabaseFileLocked(const std::string& source, int destFd);

// Opens the database file and reads it whole through the engine: the
// password, every table, every record through the record tab, every index
// holding exactly the records the record tab holds, every field decoded.
// Raises EDatabaseError naming what is wrong.
void VerifyDatabaseFile(const std::string& fileName, const std::string& password);

}  // namespace quillo
