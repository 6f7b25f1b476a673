#pragma once
// Loads the ".rmf" templates of a restored template pack into table
// `report`: the main window's import (a pack file the seller chose) replaces
// templates of the same name, the download window's (a pack from the update
// server) only adds new ones. Every template is read by the report engine
// before any row is written, so a file that is not one of our templates
// never replaces a working one.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TDataModule1;

// What a pack entry's file name says: "name#category" (a report such as a
// dispatch note) or "name@courier" (a waybill); "#" wins when both occur.
// The texts are upper-cased in their ASCII letters only.
struct TTemplateEntryName {
  std::string Name;
  std::string Category;
  std::string Courier;
};

// The split of a file name ending in ".rmf" (any case); none for another
// extension, a name with neither mark, or an empty template name.
std::optional<TTemplateEntryName> SplitTemplateEntryName(std::string_view fileName);

enum class TTemplateImportMode {
  Replace,  // an existing template (by name) gets the new stream
  AddOnly,  // an existing template is left as it is
};

struct TTemplateImportResult {
  int Added = 0;
  int Replaced = 0;
  int Skipped = 0;                      // unnamed, existing in add-only mode, unreadable
  std::vector<std::string> Unreadable;  // file names the report engine could not read
  // "以下模板不是本程序的模板格式，未导入：" and the names, one a line;
  // empty when every template was readable.
  std::string UnreadableNotice() const;
};

inline constexpr const char* kUnreadableTemplatesText = "以下模板不是本程序的模板格式，未导入：";

// Imports the ".rmf" files of folder (sorted by name; links and other files
// passed over) into `report` through the data module's ReportQ, whose
// table, filter and index are put back afterwards. A new row gets the
// split's texts, `bz` "N" and `isshow` true; an existing one (name equal
// without Latin case, as stored in its 32 bytes) only its `repnr`.
// Database errors reach the caller; rows posted before stay.
TTemplateImportResult ImportTemplateFolder(TDataModule1& dm, const std::string& folder,
                                           TTemplateImportMode mode);

// Raised when a pack cannot be restored: nothing has been imported.
class ETemplatePackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the pack reader asks of the user interface while it restores: its
// events run after every chunk, the "insert disk" question, its error box.
// Left empty, nothing is pumped or shown and the question answers Cancel
// unless the next part is there.
struct TPackReaderUi {
  std::function<void()> ProcessMessages;
  std::function<bool(const std::string& text)> ConfirmOkCancel;
  std::function<void(const std::string& text)> ShowError;
};

// Empties folder of files and restores every entry of the pack into it
// (the reader set up as the main window's BackupFile1: all entries, no
// stored paths). A restore that fails raises ETemplatePackError and leaves
// no file of the pack in the folder.
void RestoreTemplatePack(const std::string& packFile, const std::string& folder, const TPackReaderUi& ui);

// The whole import of a pack file: restored into folder, then the folder
// imported. A restore that fails imports nothing and raises
// ETemplatePackError.
TTemplateImportResult ImportTemplatePack(TDataModule1& dm, const std::string& packFile, const std::string& folder,
                                         TTemplateImportMode mode, const TPackReaderUi& ui = {});

}  // namespace quillo
