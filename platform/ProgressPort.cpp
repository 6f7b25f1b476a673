#include "platform/ProgressPort.h"

namespace quillo {
namespace {

class NoProgress : public ProgressPort {
 public:
  void ShowProgress(const std::string&, int) override {}
  void UpdateProgress(int) override {}
  void HideProgress() override {}
};

NoProgress g_none;
ProgressPort* g_port = nullptr;

}  // namespace

ProgressPort& Progress() { return g_port ? *g_port : g_none; }

void SetProgressPort(ProgressPort* port) { g_port = port; }

ScopedProgressPort::ScopedProgressPort(ProgressPort& port) : previous_(g_port) { g_port = &port; }

ScopedProgressPort::~ScopedProgressPort() { g_port = previous_; }

std::vector<int> RecordingProgress::Positions() const {
  std::vector<int> positions;
  for (const Event& e : events_)
    if (e.kind == Kind::Update) positions.push_back(e.value);
  return positions;
}

}  // namespace quillo
