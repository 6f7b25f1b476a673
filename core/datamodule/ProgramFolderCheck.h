#pragma once
// The start-up check of the program folder: each database file the program
// ships with is there, is a file, opens with every table lying inside it
// (the engine refuses a file cut short), and may be written; the folder
// itself may be written. Each problem becomes one message in Chinese naming
// the file, the cause and what to do, shown before the window is used.
#include <string>
#include <vector>

namespace quillo {

struct TProgramFolderCheck {
  std::vector<std::string> Messages;  // one per problem, in the order found
  // Why "regulation.tdb" must not be written (damaged, missing, not a
  // file, read-only); empty when it may be. Shown at every save instead.
  std::string DatabaseRefusal;
  bool FolderWritable = true;  // "Log" and new files can be made
};

// exePath with its trailing "/"; password: the database password.
TProgramFolderCheck CheckProgramFolder(const std::string& exePath, const std::string& password);

// The refusal for one database file: empty when it opens whole and may be
// written.
std::string CheckDatabaseFile(const std::string& exePath, const std::string& fileName, const std::string& password);

}  // namespace quillo
