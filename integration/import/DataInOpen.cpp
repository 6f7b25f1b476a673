/*
 * Runs the import window modally on a stack-held state, then calls its FormClose once the dialog
 * returns.
 */
#include "integration/import/DataInOpen.h"

#include "core/datamodule/DataM.h"
#include "integration/import/DataInForm.h"
#include "platform/ports/DialogPort.h"

namespace quillo {

void ShowDataInForm(TDataModule1& dm) {
  TDataInFormState form(dm, dm.MainForm());
  ShowModal(form);
  form.FormClose();
}

}  // namespace quillo
