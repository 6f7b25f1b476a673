/*
 * Keeps window factories by form class name and shows forms modally. ShowModal parents the window
 * to the active modal widget, or else to the active window, and binds it to the form. It also
 * observes the form, so setting a ModalResult other than mrNone ends the window's exec with that
 * result.
 */
#include "app/ports/QtDialogs.h"

#include <QApplication>
#include <QPointer>
#include <stdexcept>

#include "app/FormBinder.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

void QtDialogs::Register(std::string className, TWindowFactory factory) {
  factories_[std::move(className)] = std::move(factory);
}

std::unique_ptr<QDialog> QtDialogs::Build(TFormState& form, QWidget* parent) const {
  auto it = factories_.find(form.ClassName());
  if (it == factories_.end()) throw std::logic_error("no window registered for " + form.ClassName());
  return it->second(form, parent);
}

int QtDialogs::ShowModal(TFormState& form) {
  auto it = factories_.find(form.ClassName());
  if (it == factories_.end()) throw std::logic_error("no window registered for " + form.ClassName());
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  std::unique_ptr<QDialog> window = it->second(form, owner);
  // QPointer turns null when the dialog is destroyed, so a later ModalResult change never reaches
  // a deleted window.
  QPointer<QDialog> shown = window.get();
  TFormBinder binder(form, *window);
  const int observer = form.Observe([shown](TFormState& f, TFormChange what) {
    if (what == TFormChange::ModalResult && f.ModalResult() != mrNone && shown) shown->done(f.ModalResult());
  });
  // ScopeExit removes the observer on every exit, including an exception from FormShow or exec. It
  // is destroyed before the binder and the window.
  ScopeExit unobserve([&] { form.Unobserve(observer); });

  form.FormShow();
  // A result set by FormShow closes the window before it appears.
  if (form.ModalResult() == mrNone) window->exec();
  // Closed without a result: the close box or Escape.
  if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
  return form.ModalResult();
}

}  // namespace quillo
