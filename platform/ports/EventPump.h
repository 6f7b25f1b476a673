#pragma once
// The message loop and the millisecond clock that waits run on. A wait that
// keeps the window alive processes pending messages over and over until its
// time or its condition has come. The program installs the Qt event loop's
// pump; tests install a TVirtualEventPump, whose clock moves only when
// messages are processed, so a wait of seconds takes no real time.
#include <cstdint>
#include <functional>
#include <map>

#include "platform/ports/PortSlot.h"

namespace quillo {

class IEventPump {
 public:
  virtual ~IEventPump() = default;
  virtual void ProcessMessages() = 0;
  // Milliseconds since some start, wrapping at 2^32 as the platform's counter does.
  virtual uint32_t GetTickCount() = 0;
};

// Through the installed pump. Without one, ProcessMessages yields the
// processor for a moment and GetTickCount reads the steady clock.
void ProcessMessages();
uint32_t GetTickCount();
using ScopedEventPump = ScopedPort<IEventPump>;

// Elapsed ticks from start to now, across the counter's wrap.
inline uint32_t TicksSince(uint32_t start, uint32_t now) { return now - start; }

// A virtual loop and clock: every ProcessMessages moves the clock StepMs on
// and runs the actions that have come due, in time order.
class TVirtualEventPump : public IEventPump {
 public:
  explicit TVirtualEventPump(uint32_t startTick = 0) : now_(startTick) {}
  uint32_t StepMs = 10;

  void ProcessMessages() override;
  uint32_t GetTickCount() override { return now_; }
  // Runs action once the clock has moved ms on from now.
  void After(uint32_t ms, std::function<void()> action);
  // Every ProcessMessages also runs this (a page that changes while it is watched).
  std::function<void()> OnEachPass;
  uint64_t Passes() const { return passes_; }
  // The virtual time passed since the pump was made, without wrapping.
  uint64_t Elapsed() const { return elapsed_; }

 private:
  uint32_t now_;
  uint64_t elapsed_ = 0;
  uint64_t passes_ = 0;
  std::multimap<uint64_t, std::function<void()>> due_;  // by elapsed time
};

}  // namespace quillo
