#pragma once
// Timers that tick from the Qt event loop, each tick through the handler guard.
#include <QTimer>
#include <memory>

#include "platform/ports/Timer.h"

namespace quillo {

class QtTimer : public TTimer {
 public:
  QtTimer();
  void SetEnabled(bool value) override;
  void SetInterval(int value) override;

 private:
  // Like the platform's timer: running while enabled with an interval above 0;
  // any change starts the interval afresh.
  void Restart();
  QTimer timer_;
};

// For SetTimerFactory.
std::unique_ptr<TTimer> CreateQtTimer();

}  // namespace quillo
