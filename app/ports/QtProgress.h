#pragma once
// The progress port on the shared progress window; every step lets the
// pending events run.
#include <memory>

#include "platform/ports/ProgressPort.h"

namespace quillo {

class TProgressDialog;

class QtProgress : public ProgressPort {
 public:
  QtProgress();
  ~QtProgress() override;

  using ProgressPort::ShowProgress;
  void ShowProgress(const TProgressWindow& window) override;
  void SetProgressTitle(const std::string& title) override;
  void SetProgressPrompt(const std::string& prompt) override;
  void UpdateProgress(int position) override;
  bool ProgressStopped() override { return stopped_; }
  void HideProgress() override;

  // The window, made when first shown; null before.
  TProgressDialog* Window() const { return window_.get(); }

 private:
  TProgressDialog& Open();
  std::unique_ptr<TProgressDialog> window_;
  TProgressWindow shown_;
  bool stopped_ = false;
};

}  // namespace quillo
