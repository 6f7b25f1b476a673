#pragma once
// Temporary files a run of the program writes for its own later use (the
// prepared pages of a batch of dispatch notes): they stay while the program
// runs and the program removes them when it ends, so the temporary folder
// does not fill up over the days.
#include <string>

namespace quillo {

// Notes a file this run wrote; noting it again changes nothing.
void NoteRunTemporaryFile(const std::string& path);

// Removes every noted file that is still there and forgets them all.
void RemoveRunTemporaryFiles();

}  // namespace quillo
