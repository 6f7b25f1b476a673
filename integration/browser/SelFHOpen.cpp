/*
 * Builds the batch-shipping window over the collection browser's data module and state, runs its
 * FormCreate, then shows it modally; installing stores that opener in the browser hooks.
 */
#include "integration/browser/SelFHOpen.h"

#include "integration/browser/SelFHForm.h"
#include "integration/browser/WebCJForm.h"
#include "platform/ports/DialogPort.h"

namespace quillo {

void ShowSelFHForm(TWebCJForm& collection) {
  TSelFHFormState form(collection.DataModule(), collection.State);
  form.FormCreate();
  ShowModal(form);
}

void InstallSelFHForm() { WebCJHooks().ShowSelFHForm = ShowSelFHForm; }

}  // namespace quillo
