#pragma once
// How the collection browser's 批量发货 opens the batch-shipping window:
// modally over the shop user it found; installed at program start.
namespace quillo {

class TWebCJForm;

void ShowSelFHForm(TWebCJForm& collection);
// WebCJHooks().ShowSelFHForm := ShowSelFHForm.
void InstallSelFHForm();

}  // namespace quillo
