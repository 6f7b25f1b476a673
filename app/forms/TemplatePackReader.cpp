#include "app/forms/TemplatePackReader.h"

#include "core/pack/backup.h"
#include "core/text/qmvfun.h"
#include "platform/ModelessPort.h"

namespace quillo {

void WireTemplatePackReader(TBackupFile& reader) {
  reader.RestoreMode = rmAll;
  reader.RestoreFullPath = false;
  reader.Ui.ProcessMessages = [] { ProcessMessages(); };
  reader.Ui.ConfirmOkCancel = [](const std::string& text) { return AskOK(text); };
  reader.Ui.ShowError = [](const std::string& text) { ShowMsg(text, {}, 16); };
}

}  // namespace quillo
