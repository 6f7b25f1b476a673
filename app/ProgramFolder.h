#pragma once
// Where the program keeps its files (`ExePath`): "regulation.tdb", the
// settings files, "Log". The executable's folder, or the folder named by
// QUILLO_PROGRAM_DIR, so one built program can serve a per-user folder.
#include <string>

namespace quillo {

// Absolute, with a trailing "/".
std::string ProgramFolder();

}  // namespace quillo
