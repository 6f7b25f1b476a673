/*
 * Answers the program's modal windows from a queue of expected class names, each with scripted
 * user actions, and records every window shown plus any mismatch. ShowModal takes the front
 * expectation, runs FormShow and then the actions on the form's state, and falls back to mrCancel.
 * ShowModeless needs no expectation and closes the form once its ModalResult is set.
 */
#include "platform/testing/ScriptedDialogs.h"

#include <memory>

#include "platform/testing/ScriptedPrompts.h"

namespace quillo {

ScriptedDialogs::Action ScriptedDialogs::Check(std::string control, bool checked) {
  return [control = std::move(control), checked](TFormState& form) {
    TControlState* c = form.FindControl(control);
    // A radio button is set directly; any other control is fetched as a check box.
    if (auto* radio = dynamic_cast<TRadioButtonState*>(c)) radio->SetChecked(checked);
    else form.Control<TCheckBoxState>(control).SetChecked(checked);
  };
}

ScriptedDialogs::Action ScriptedDialogs::Click(std::string control) {
  return [control = std::move(control)](TFormState& form) { form.Click(control); };
}

ScriptedDialogs::Action ScriptedDialogs::Close() {
  return [](TFormState& form) { form.SetModalResult(mrCancel); };
}

ScriptedDialogs& ScriptedDialogs::Expect(std::string className, std::vector<Action> actions) {
  pending_.push_back({std::move(className), std::move(actions)});
  return *this;
}

int ScriptedDialogs::ShowModal(TFormState& form) {
  // The window is recorded before the check, so an unexpected window still appears in History.
  history_.push_back(form.ClassName());
  if (pending_.empty() || pending_.front().className != form.ClassName()) {
    failures_.push_back("unexpected window: " + form.ClassName());
    throw UnexpectedPrompt(failures_.back());
  }
  const Expected expected = std::move(pending_.front());
  pending_.pop_front();
  form.FormShow();
  for (const Action& action : expected.actions) {
    // An action that sets a ModalResult ends the script: the remaining actions are skipped, and a
    // failure is recorded but not raised.
    if (form.ModalResult() != mrNone) {
      failures_.push_back(form.ClassName() + " was closed before all its actions ran");
      break;
    }
    action(form);
  }
  if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
  return form.ModalResult();
}

}  // namespace quillo

namespace quillo {

void ScriptedDialogs::ShowModeless(TFormState& form) {
  history_.push_back("modeless " + form.ClassName());
  form.FormShow();
  // The observer needs its own id to remove itself, but Observe returns that id only after the
  // lambda exists, so the id is shared through this pointer.
  auto id = std::make_shared<int>(0);
  *id = form.Observe([id](TFormState& f, TFormChange change) {
    // Only the first change to a result other than mrNone closes the form, and it does so once.
    if (change != TFormChange::ModalResult || f.ModalResult() == mrNone) return;
    f.Unobserve(*id);
    f.FormClose();
  });
}

}  // namespace quillo
