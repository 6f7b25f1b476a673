#pragma once
// The shared progress window: a title, an optional prompt line, a bar from 0
// to a maximum and an optional stop button. While it is shown the program's
// other windows take no input, and each step lets the pending user-interface
// events run (so the window repaints and clicks arrive). Code below the user
// interface reports through this port; the program installs its Qt window,
// tests a RecordingProgress. With none installed nothing is shown.
#include <string>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

// What the window shows when it opens.
struct TProgressWindow {
  std::string Title;
  std::string Prompt;  // a line under the title; empty for none
  int Max = 100;
  bool StopButton = false;
  // A red window that leaves the other windows usable (the seller types a
  // captcha beside it), at Left, Top on the screen when they are not -1.
  bool Alert = false;
  int Left = -1;
  int Top = -1;
};

class ProgressPort {
 public:
  virtual ~ProgressPort() = default;
  // Shows the window with the bar at 0 of window.Max.
  virtual void ShowProgress(const TProgressWindow& window) = 0;
  void ShowProgress(const std::string& title, int max) { ShowProgress(TProgressWindow{title, {}, max, false}); }
  // A new title for the window being shown.
  virtual void SetProgressTitle(const std::string& title) = 0;
  // A new prompt line for the window being shown.
  virtual void SetProgressPrompt(const std::string& /*prompt*/) {}
  // Moves the bar (showing the window when it is hidden) and lets pending events run.
  virtual void UpdateProgress(int position) = 0;
  // Whether the stop button was pressed since the window was last shown; the
  // window has then closed itself.
  virtual bool ProgressStopped() = 0;
  virtual void HideProgress() = 0;
};

// The installed port (InstallPort, ScopedPort); one that shows nothing when none is.
ProgressPort& Progress();

// A port for tests: keeps every call in order, and presses the stop button
// when asked to.
class RecordingProgress : public ProgressPort {
 public:
  enum class Kind { Show, Title, Prompt, Update, Hide };
  struct Event {
    Kind kind;
    std::string title = {};   // Show, Title
    int value = 0;            // Show: the maximum; Update: the position
    std::string prompt = {};  // Show
    bool stopButton = false;  // Show
    bool alert = false;       // Show
  };

  using ProgressPort::ShowProgress;
  void ShowProgress(const TProgressWindow& window) override;
  void SetProgressTitle(const std::string& title) override { events_.push_back({Kind::Title, title}); }
  void SetProgressPrompt(const std::string& prompt) override { events_.push_back({Kind::Prompt, {}, 0, prompt}); }
  void UpdateProgress(int position) override;
  bool ProgressStopped() override { return stopped_; }
  void HideProgress() override { events_.push_back({Kind::Hide, {}, 0}); }

  // The user presses stop once the bar reaches position (the window closes itself).
  void StopAt(int position) { stopAt_ = position; }
  // The user presses stop as soon as a window with this title shows.
  void StopOnShow(std::string title) { stopOnShow_ = std::move(title); }

  const std::vector<Event>& Events() const { return events_; }
  // The positions of the Update calls, in order.
  std::vector<int> Positions() const;
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
  int stopAt_ = -1;
  std::string stopOnShow_;
  bool stopped_ = false;
};

}  // namespace quillo
