/*
 * Drives one lazily created progress window from the platform's progress calls. shown_ keeps the
 * last requested settings, so a hidden window can be reopened as it was. stopped_ is set by the
 * window's stop and cleared only by ShowProgress. The show and update calls process pending
 * events, so the window repaints and its stop button responds during the caller's work.
 */
#include "app/ports/QtProgress.h"

#include <QCoreApplication>
#include <QLabel>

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
  // The alert window (a captcha to type) is red and leaves the browser usable.
  const Qt::WindowModality modality = shown_.Alert ? Qt::NonModal : Qt::ApplicationModal;
  // The window is hidden first, because Qt applies a modality change only when the window is next
  // shown.
  if (window_->windowModality() != modality) {
    window_->hide();
    window_->setWindowModality(modality);
  }
  window_->setStyleSheet(shown_.Alert ? QStringLiteral("QDialog { background: #c62828; } QLabel { color: white; }")
                                      : QString());
  window_->Open(Q(shown_.Title), Q(shown_.Prompt), shown_.Max, shown_.StopButton);
  // A negative Left or Top keeps Qt's own placement.
  if (shown_.Left >= 0 && shown_.Top >= 0) window_->move(shown_.Left, shown_.Top);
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

void QtProgress::SetProgressPrompt(const std::string& prompt) {
  shown_.Prompt = prompt;
  if (window_) {
    window_->Prompt()->setText(Q(prompt));
    window_->Prompt()->setHidden(prompt.empty());
  }
}

void QtProgress::UpdateProgress(int position) {
  // Once stopped the window stays closed; the caller gives up.
  if (!stopped_) {
    // A window that was hidden, by the user or by HideProgress, is reopened from shown_ with its
    // bar at 0 before the new position is set.
    if (!window_ || window_->isHidden()) Open();
    window_->SetPosition(position);
  }
  // Events are still processed after a stop, so the caller's other windows stay responsive.
  QCoreApplication::processEvents();
}

void QtProgress::HideProgress() {
  if (window_) window_->hide();
}

}  // namespace quillo
