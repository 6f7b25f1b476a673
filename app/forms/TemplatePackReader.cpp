/*
 * Fills the pack reader's callbacks from the program's functions: event runs via ProcessMessages,
 * OK/Cancel questions via AskOK, errors via ShowMsg.
 */
#include "app/forms/TemplatePackReader.h"

#include "core/text/qmvfun.h"
#include "platform/ports/EventPump.h"

namespace quillo {

TPackReaderUi ProgramPackReaderUi() {
  TPackReaderUi ui;
  ui.ProcessMessages = [] { ProcessMessages(); };
  ui.ConfirmOkCancel = [](const std::string& text) { return AskOK(text); };
  ui.ShowError = [](const std::string& text) { ShowMsg(text, {}, 16); };
  return ui;
}

}  // namespace quillo
