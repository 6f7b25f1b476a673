#pragma once
// Whole-file replacement that never leaves a half-written file behind: the
// bytes go to a temporary file in the same folder, are flushed to disk and
// then renamed over the target. An existing target keeps its permissions.
#include <string>
#include <string_view>

namespace quillo {

// False (with errno set by the failing call) when the file could not be
// replaced; the old file is then untouched and no temporary file remains.
// A file that did not exist is created with newFileMode (less the umask).
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         unsigned newFileMode = 0666);

// Reads a whole file. Returns false when it cannot be read; missing is set
// when it simply does not exist.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing = nullptr);

}  // namespace quillo
