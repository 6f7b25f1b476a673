/*
 * Keeps one process-wide timer factory. CreateTimer uses the factory when one is set and otherwise
 * returns a plain manual TTimer.
 */
#include "platform/ports/Timer.h"

namespace quillo {
namespace {

TTimerFactory& Factory() {
  static TTimerFactory factory;
  return factory;
}

}  // namespace

void SetTimerFactory(TTimerFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TTimer> CreateTimer() {
  if (Factory()) return Factory()();
  return std::make_unique<TTimer>();
}

bool TimersRunOnTheirOwn() { return static_cast<bool>(Factory()); }

}  // namespace quillo
