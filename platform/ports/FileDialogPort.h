#pragma once
// The open and save file dialogs. Code below the user interface asks through
// this port; the program installs its Qt implementation, tests a
// ScriptedFileDialogs with the choices set in advance.
#include <string>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

enum class TFileDialogKind { Open, Save };

struct TFileDialog {
  std::string title;       // empty: the dialog's own title
  // Pairs of description and masks as the platform writes them:
  // "快递单模板文件(*.bck)|*.bck", masks of one pair joined by ";".
  std::string filter;
  int filterIndex = 1;     // 1-based pair shown first
  // Added when the chosen name has no extension; a leading "." is ignored.
  std::string defaultExt;
  std::string initialDir;
  std::string fileName;    // shown at first; the chosen file after OK
  // Without a folder of the caller's or one chosen before for this kind of
  // file: the user's documents folder instead of the program folder (files
  // the seller keeps, such as exports, never go beside the database).
  bool inDocuments = false;
};

class FileDialogPort {
 public:
  virtual ~FileDialogPort() = default;
  // True and dialog.fileName := the chosen file; false on Cancel.
  virtual bool Execute(TFileDialogKind kind, TFileDialog& dialog) = 0;
};

// Through the installed port; asking with none installed raises
// std::logic_error, so a dialog never goes unnoticed in a headless run.
bool ExecuteOpenDialog(TFileDialog& dialog);
bool ExecuteSaveDialog(TFileDialog& dialog);

struct TFileFilter {
  std::string description;
  std::vector<std::string> masks;
};
// fileName with "." + defaultExt added when its last part has no extension,
// as the dialogs do it.
std::string AddDefaultExt(const std::string& fileName, const std::string& defaultExt);

// The pairs of a filter text; a description without its masks is dropped.
std::vector<TFileFilter> ParseFileFilter(const std::string& filter);

}  // namespace quillo
