/*
 * Drives the platform timer from a QTimer. Each setter updates the base state and then restarts or
 * stops the QTimer to match. Each timeout calls Tick through Guarded.
 */
#include "app/ports/QtTimer.h"

#include "app/HandlerGuard.h"

namespace quillo {

QtTimer::QtTimer() {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, Guarded([this] { Tick(); }));
}

void QtTimer::SetEnabled(bool value) {
  TTimer::SetEnabled(value);
  Restart();
}

void QtTimer::SetInterval(int value) {
  TTimer::SetInterval(value);
  Restart();
}

void QtTimer::Restart() {
  if (Enabled() && Interval() > 0) {
    timer_.start(Interval());
  } else {
    timer_.stop();
  }
}

std::unique_ptr<TTimer> CreateQtTimer() { return std::make_unique<QtTimer>(); }

}  // namespace quillo
