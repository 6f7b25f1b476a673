#pragma once
// A dialog port for tests: every modal window the code opens must have been
// expected, in order, by its form's class name, with what the user does in
// it. The actions run on the form's state after FormShow; a window whose
// actions leave its ModalResult unset was closed with the close box
// (mrCancel). A window nobody expected, or of another class, raises
// UnexpectedPrompt (and is kept in Failures()).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ports/DialogPort.h"

namespace quillo {

class ScriptedDialogs : public DialogPort {
 public:
  using Action = std::function<void(TFormState&)>;

  // What the user does: check a check box or radio button, click a control
  // (its handler runs), or close the window with the close box.
  static Action Check(std::string control, bool checked = true);
  static Action Click(std::string control);
  static Action Close();

  ScriptedDialogs& Expect(std::string className, std::vector<Action> actions = {});

  // Class names of the windows shown, in order.
  const std::vector<std::string>& History() const { return history_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  bool AllAnswered() const { return pending_.empty() && failures_.empty(); }

  int ShowModal(TFormState& form) override;
  // A modeless window is recorded as "modeless " + class name and shown (its
  // FormShow runs); setting its ModalResult closes it (its FormClose runs).
  // It needs no expectation: the test drives the form itself.
  void ShowModeless(TFormState& form) override;

 private:
  struct Expected {
    std::string className;
    std::vector<Action> actions;
  };
  std::deque<Expected> pending_;
  std::vector<std::string> history_;
  std::vector<std::string> failures_;
};

}  // namespace quillo
