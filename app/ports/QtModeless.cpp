#include "app/ports/QtModeless.h"

#include <QApplication>
#include <QDialog>
#include <chrono>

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
  QDialog* shown = window.get();
  auto handle = std::make_unique<QtShownWindow>(std::move(window), form);
  shown->setWindowModality(Qt::ApplicationModal);
  shown->show();
  shown->raise();
  QApplication::processEvents();
  return handle;
}

void QtEventPump::ProcessMessages() { QApplication::processEvents(); }

uint32_t QtEventPump::GetTickCount() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace quillo
