#pragma once
// A repeating timer as a port. The engine only starts, stops and sets the
// interval; what makes it tick is the user interface's event loop, which
// installs a factory for real timers. Without one, timers are manual: they
// tick only when Tick() is called (tests, batch tools).
#include <functional>
#include <memory>

namespace quillo {

class TTimer {
 public:
  virtual ~TTimer() = default;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value) { enabled_ = value; }
  int Interval() const { return interval_; }  // milliseconds
  virtual void SetInterval(int value) { interval_ = value; }
  // Runs OnTimer when enabled; a real timer calls this from its event loop.
  void Tick() {
    if (enabled_ && OnTimer) OnTimer();
  }
  std::function<void()> OnTimer;

 private:
  bool enabled_ = false;
  int interval_ = 1000;
};

using TTimerFactory = std::function<std::unique_ptr<TTimer>()>;

// The factory for new timers; an empty one restores manual timers.
void SetTimerFactory(TTimerFactory factory);
std::unique_ptr<TTimer> CreateTimer();
// Whether timers made now run on their own (a factory is set).
bool TimersRunOnTheirOwn();

}  // namespace quillo
