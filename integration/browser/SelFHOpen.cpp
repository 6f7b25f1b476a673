#include "integration/browser/SelFHOpen.h"

#include "core/datamodule/DataM.h"
#include "integration/browser/SelFHForm.h"
#include "integration/browser/WebCJForm.h"
#include "platform/DialogPort.h"
#include "platform/ScopeExit.h"

namespace quillo {

void ShowSelFHForm(TWebCJForm& collection) {
  TDataModule1& dm = collection.DataModule();
  TSelFHFormState form(dm, collection.State);
  dm.Windows().SelFHForm = &form;
  ScopeExit clear([&dm] { dm.Windows().SelFHForm = nullptr; });
  form.FormCreate();
  ShowModal(form);
}

void InstallSelFHForm() { WebCJHooks().ShowSelFHForm = ShowSelFHForm; }

}  // namespace quillo
