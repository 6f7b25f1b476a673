/*
 * Routes the message loop and tick clock to the installed pump, falling back to a short sleep and
 * the steady clock, and drives the virtual pump's clock and scheduled actions.
 */
#include "platform/ports/EventPump.h"

#include <chrono>
#include <thread>

namespace quillo {

void ProcessMessages() {
  if (IEventPump* pump = InstalledPort<IEventPump>()) {
    pump->ProcessMessages();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t GetTickCount() {
  if (IEventPump* pump = InstalledPort<IEventPump>()) return pump->GetTickCount();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The cast keeps the low 32 bits, so the count wraps as the platform's counter does.
  return static_cast<uint32_t>(ms.count());
}

void TVirtualEventPump::ProcessMessages() {
  ++passes_;
  now_ += StepMs;
  elapsed_ += StepMs;
  // Actions may schedule further actions; take the due ones one at a time.
  while (!due_.empty() && due_.begin()->first <= elapsed_) {
    auto action = std::move(due_.begin()->second);
    due_.erase(due_.begin());
    action();
  }
  if (OnEachPass) OnEachPass();
}

void TVirtualEventPump::After(uint32_t ms, std::function<void()> action) {
  due_.emplace(elapsed_ + ms, std::move(action));
}

}  // namespace quillo
