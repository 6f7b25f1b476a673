#include "app/ports/QtProgress.h"

#include <QCoreApplication>

#include "app/QtText.h"
#include "app/ports/ProgressWindow.h"

namespace quillo {

QtProgress::QtProgress() = default;
QtProgress::~QtProgress() = default;

TProgressDialog& QtProgress::Open() {
  if (!window_) {
    window_ = std::make_unique<TProgressDialog>();
    window_->OnStop = [this] { stopped_ = true; };
  }
  window_->Open(Q(shown_.Title), Q(shown_.Prompt), shown_.Max, shown_.StopButton);
  return *window_;
}

void QtProgress::ShowProgress(const TProgressWindow& window) {
  shown_ = window;
  stopped_ = false;
  Open();
  QCoreApplication::processEvents();
}

void QtProgress::SetProgressTitle(const std::string& title) {
  shown_.Title = title;
  if (window_) window_->setWindowTitle(Q(title));
}

void QtProgress::UpdateProgress(int position) {
  // Once stopped the window stays closed; the caller gives up.
  if (!stopped_) {
    if (!window_ || window_->isHidden()) Open();
    window_->SetPosition(position);
  }
  QCoreApplication::processEvents();
}

void QtProgress::HideProgress() {
  if (window_) window_->hide();
}

}  // namespace quillo
