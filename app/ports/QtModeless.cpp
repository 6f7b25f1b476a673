/*
 * Shows a registered form window without a nested event loop and returns a handle that owns it.
 * The handle holds the window and its binder. Destroying the handle hides the window, then
 * destroys the binder and then the window (members go in reverse declaration order).
 */
#include "app/ports/QtModeless.h"

#include <QApplication>
#include <QDialog>

#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"

namespace quillo {
namespace {

class QtShownWindow : public TShownWindow {
 public:
  QtShownWindow(std::unique_ptr<QDialog> window, TFormState& form)
      : window_(std::move(window)), binder_(form, *window_) {}
  ~QtShownWindow() override { window_->hide(); }

 private:
  std::unique_ptr<QDialog> window_;
  TFormBinder binder_;
};

}  // namespace

std::unique_ptr<TShownWindow> QtModeless::Show(TFormState& form) {
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  std::unique_ptr<QDialog> window = dialogs_.Build(form, owner);
  // The raw pointer is taken before the move, because window is empty afterwards.
  QDialog* shown = window.get();
  auto handle = std::make_unique<QtShownWindow>(std::move(window), form);
  shown->setWindowModality(Qt::ApplicationModal);
  shown->show();
  shown->raise();
  // Processing events lets the window paint before control returns to the opener's work.
  QApplication::processEvents();
  return handle;
}

}  // namespace quillo
