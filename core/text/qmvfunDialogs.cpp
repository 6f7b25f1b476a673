/*
 * Passes messages, OK/Cancel questions, text input and folder selection to the prompt port. It
 * fills in the default caption and leaves the caller's value untouched unless the dialog is
 * confirmed.
 */
#include "core/text/qmvfun.h"
#include "platform/ports/PromptPort.h"

namespace quillo {
namespace {

std::string CaptionOrDefault(std::string_view caption) {
  return std::string(caption.empty() ? kDefaultMsgCaption : caption);
}

}  // namespace

void ShowMsg(std::string_view text, std::string_view caption, int flags) {
  Prompts().MessageBox(std::string(text), CaptionOrDefault(caption), flags);
}

bool AskOK(std::string_view text, std::string_view caption) {
  // The question always uses OK/Cancel with the information icon, and only IDOK counts as yes.
  return Prompts().MessageBox(std::string(text), CaptionOrDefault(caption),
                              MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

bool InputText(std::string_view caption, std::string_view prompt, bool password,
               std::string& value) {
  // Editing a copy leaves value as it was when the dialog is cancelled.
  std::string edited = value;
  if (!Prompts().InputQuery(std::string(caption), std::string(prompt), password, kInputMaxLength,
                            edited)) {
    return false;
  }
  value = std::move(edited);
  return true;
}

void InputTextDef(std::string_view caption, std::string_view prompt, bool password,
                  std::string_view defaultValue, std::string& value) {
  value = std::string(defaultValue);
  // The result is ignored: on Cancel, value still holds the default.
  InputText(caption, prompt, password, value);
}

bool SelectFolder(std::string_view title, std::string& folder) {
  std::string chosen = folder;
  if (!Prompts().BrowseForFolder(std::string(title), chosen)) return false;
  folder = std::move(chosen);
  return true;
}

}  // namespace quillo
