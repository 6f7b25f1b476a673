/*
 * Answers file dialogs from a queue of expected kinds and choices. Each dialog is recorded as the
 * code set it up, before the answer is written into it.
 */
#include "platform/testing/ScriptedFileDialogs.h"

#include "platform/testing/ScriptedPrompts.h"

namespace quillo {

ScriptedFileDialogs& ScriptedFileDialogs::Expect(TFileDialogKind kind,
                                                 std::optional<std::string> chosen) {
  pending_.push_back({kind, std::move(chosen)});
  return *this;
}

bool ScriptedFileDialogs::Execute(TFileDialogKind kind, TFileDialog& dialog) {
  history_.push_back({kind, dialog});
  const char* kindName = kind == TFileDialogKind::Open ? "open" : "save";
  // On a mismatch the expectation stays queued; the failure is recorded and then raised.
  if (pending_.empty() || pending_.front().kind != kind) {
    failures_.push_back(std::string("unexpected ") + kindName + " dialog: " + dialog.title);
    throw UnexpectedPrompt(failures_.back());
  }
  Expected expected = std::move(pending_.front());
  pending_.pop_front();
  // A Cancel answer leaves the dialog's fileName as the code set it.
  if (!expected.chosen) return false;
  dialog.fileName = AddDefaultExt(*expected.chosen, dialog.defaultExt);
  return true;
}

}  // namespace quillo
