#pragma once
// The event pump of the program: the Qt event loop's pending events, and
// the steady clock's milliseconds as the 32-bit tick counter.
#include "platform/ports/EventPump.h"

namespace quillo {

class TQtEventPump : public IEventPump {
 public:
  void ProcessMessages() override;
  uint32_t GetTickCount() override;
};

}  // namespace quillo
