/*
 * Gives reporting code a progress port it can always call: the installed one, or a shared port
 * that does nothing. It also pulls the Update positions out of a recording.
 */
#include "platform/ProgressPort.h"

namespace quillo {
namespace {

class NoProgress : public ProgressPort {
 public:
  void ShowProgress(const std::string&, int) override {}
  void UpdateProgress(int) override {}
  void HideProgress() override {}
};

}  // namespace

ProgressPort& Progress() {
  static NoProgress none;
  ProgressPort* installed = InstalledPort<ProgressPort>();
  return installed ? *installed : none;
}

std::vector<int> RecordingProgress::Positions() const {
  std::vector<int> positions;
  for (const Event& e : events_)
    if (e.kind == Kind::Update) positions.push_back(e.value);
  return positions;
}

}  // namespace quillo
