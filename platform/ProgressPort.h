#pragma once
// The shared progress window: a title, a bar from 0 to a maximum, and, while
// it moves, the pending user-interface events run (so the window repaints and
// clicks arrive). Code below the user interface reports through this port;
// the program installs its Qt window, tests a RecordingProgress. With none
// installed nothing is shown.
#include <string>
#include <vector>

#include "platform/PortSlot.h"

namespace quillo {

class ProgressPort {
 public:
  virtual ~ProgressPort() = default;
  // Shows the window with its title and the bar at 0 of max.
  virtual void ShowProgress(const std::string& title, int max) = 0;
  // Moves the bar (showing the window when it is hidden) and lets pending events run.
  virtual void UpdateProgress(int position) = 0;
  virtual void HideProgress() = 0;
};

// The installed port (InstallPort, ScopedPort); one that shows nothing when none is.
ProgressPort& Progress();

// A port for tests: keeps every call in order.
class RecordingProgress : public ProgressPort {
 public:
  enum class Kind { Show, Update, Hide };
  struct Event {
    Kind kind;
    std::string title;  // Show
    int value = 0;      // Show: the maximum; Update: the position
  };

  void ShowProgress(const std::string& title, int max) override { events_.push_back({Kind::Show, title, max}); }
  void UpdateProgress(int position) override { events_.push_back({Kind::Update, {}, position}); }
  void HideProgress() override { events_.push_back({Kind::Hide, {}, 0}); }

  const std::vector<Event>& Events() const { return events_; }
  // The positions of the Update calls, in order.
  std::vector<int> Positions() const;
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
};

}  // namespace quillo
