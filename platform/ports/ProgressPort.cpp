/*
 * Supplies a do-nothing port for when none is installed, and a test port that logs calls and
 * simulates stop.
 */
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

class NoProgress : public ProgressPort {
 public:
  using ProgressPort::ShowProgress;
  void ShowProgress(const TProgressWindow&) override {}
  void SetProgressTitle(const std::string&) override {}
  void UpdateProgress(int) override {}
  bool ProgressStopped() override { return false; }
  void HideProgress() override {}
};

}  // namespace

ProgressPort& Progress() {
  static NoProgress none;
  ProgressPort* installed = InstalledPort<ProgressPort>();
  return installed ? *installed : none;
}

void RecordingProgress::ShowProgress(const TProgressWindow& window) {
  // Each show starts unstopped, so a stop pressed in an earlier window does not carry over.
  stopped_ = false;
  events_.push_back({Kind::Show, window.Title, window.Max, window.Prompt, window.StopButton, window.Alert});
  if (!stopOnShow_.empty() && window.Title == stopOnShow_) {
    stopped_ = true;
    events_.push_back({Kind::Hide, {}, 0});
  }
}

void RecordingProgress::UpdateProgress(int position) {
  events_.push_back({Kind::Update, {}, position});
  // Example: after StopAt(50), updates 10 and 50 log Update 10, Update 50, then one Hide; later
  // updates add no further Hide.
  if (!stopped_ && stopAt_ >= 0 && position >= stopAt_) {
    stopped_ = true;
    events_.push_back({Kind::Hide, {}, 0});
  }
}

std::vector<int> RecordingProgress::Positions() const {
  std::vector<int> positions;
  for (const Event& e : events_)
    if (e.kind == Kind::Update) positions.push_back(e.value);
  return positions;
}

}  // namespace quillo
