#pragma once
// Modal windows through the dialog port: each window's view registers a
// factory under its form's class name; ShowModal builds the window over the
// form, binds it (TFormBinder), runs the form's FormShow and lets the user
// work until the form's ModalResult is set. The close box (or Escape) gives
// mrCancel.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ports/DialogPort.h"

namespace quillo {

class QtDialogs : public DialogPort {
 public:
  // Builds the window of a form, with parent as its owner (null: none).
  using TWindowFactory = std::function<std::unique_ptr<QDialog>(TFormState& form, QWidget* parent)>;

  void Register(std::string className, TWindowFactory factory);
  bool Registered(std::string_view className) const { return factories_.count(className) > 0; }

  // Raises std::logic_error for a class without a registered window.
  int ShowModal(TFormState& form) override;
  // The window of form's class, not yet shown (the modeless port shows it).
  std::unique_ptr<QDialog> Build(TFormState& form, QWidget* parent) const;

 private:
  std::map<std::string, TWindowFactory, std::less<>> factories_;
};

}  // namespace quillo
