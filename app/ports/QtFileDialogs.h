#pragma once
// The open and save file dialogs as Qt dialogs. Without a folder of the
// caller's, a dialog opens in the folder last chosen in this run for the
// same kind of file (the same filter), else in the program folder (the
// user's documents folder where the caller asks for it); never in whatever
// folder the program was started from.
#include <QStringList>
#include <map>
#include <string>

#include "platform/ports/FileDialogPort.h"

namespace quillo {

class QtFileDialogs : public FileDialogPort {
 public:
  bool Execute(TFileDialogKind kind, TFileDialog& dialog) override;

  // The folder a dialog for dialog opens in (see above).
  QString StartFolder(const TFileDialog& dialog) const;

 private:
  // The last folder chosen, by the kind of file.
  std::map<std::string, QString> lastFolders_;
};

// A platform filter as Qt name filters: "快递单模板文件(*.bck)|*.bck" gives
// "快递单模板文件 (*.bck)"; the masks in the description's own parentheses
// give way to the masks of the pair.
QStringList QtNameFilters(const std::string& filter);

}  // namespace quillo
