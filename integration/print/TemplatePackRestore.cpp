// The restore half of a template-pack import, apart from the data module
// (the pack reader's names and the grid colours' share a namespace).
#include <filesystem>

#include "core/pack/backup.h"
#include "core/text/qmvfun.h"
#include "integration/print/TemplatePacks.h"

namespace quillo {

void RestoreTemplatePack(const std::string& packFile, const std::string& folder, const TPackReaderUi& ui) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  DeleteFilesInDir(folder, "*.*");
  TBackupFile BackupFile1;
  BackupFile1.RestoreMode = rmAll;
  BackupFile1.RestoreFullPath = false;
  BackupFile1.Ui.ProcessMessages = ui.ProcessMessages;
  BackupFile1.Ui.ConfirmOkCancel = ui.ConfirmOkCancel;
  BackupFile1.Ui.ShowError = ui.ShowError;
  bool restored = false;
  try {
    restored = BackupFile1.RestoreArchive(packFile, folder);
  } catch (const EBackupError& e) {
    DeleteFilesInDir(folder, "*.*");
    throw ETemplatePackError(e.what());
  }
  if (!restored) {
    // Half a pack is no pack: what was restored stays out of the table.
    DeleteFilesInDir(folder, "*.*");
    throw ETemplatePackError(BackupFile1.ErrorCode() ? BackupErrorText(BackupFile1.ErrorCode())
                                                     : "Cannot read archive");
  }
}

}  // namespace quillo
