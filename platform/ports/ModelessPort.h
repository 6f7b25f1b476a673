#pragma once
// Windows shown while the code that opened them goes on working (a download
// window with its progress): the port shows the window of the form's class
// name and keeps every other window of the program from taking input while
// it is up; the opener runs the user interface's events through the event
// pump (platform/ports/EventPump.h), so the window paints and its clicks (a
// cancel) reach the form. The program installs its Qt implementation; tests
// a fake that records what was shown.
#include <memory>

#include "platform/controls/FormState.h"
#include "platform/ports/PortSlot.h"

namespace quillo {

// A shown window; dropping it closes the window.
class TShownWindow {
 public:
  virtual ~TShownWindow() = default;
};

class ModelessPort {
 public:
  virtual ~ModelessPort() = default;
  virtual std::unique_ptr<TShownWindow> Show(TFormState& form) = 0;
};

// Through the installed port; with none installed it raises
// std::logic_error (a window never goes unnoticed in a headless run).
std::unique_ptr<TShownWindow> ShowWorkingWindow(TFormState& form);

}  // namespace quillo
