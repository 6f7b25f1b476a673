#pragma once
// The open and save file dialogs as Qt dialogs.
#include <QStringList>

#include "platform/FileDialogPort.h"

namespace quillo {

class QtFileDialogs : public FileDialogPort {
 public:
  bool Execute(TFileDialogKind kind, TFileDialog& dialog) override;
};

// A platform filter as Qt name filters: "快递单模板文件(*.bck)|*.bck" gives
// "快递单模板文件 (*.bck)"; the masks in the description's own parentheses
// give way to the masks of the pair.
QStringList QtNameFilters(const std::string& filter);

}  // namespace quillo
