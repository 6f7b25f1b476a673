#pragma once
// Slots of the report windows run their work through GuardedSlot: an error
// (a damaged ".rmp", a failed print or export) is shown through the prompt
// port and never crosses the Qt event loop.
#include <functional>
#include <string>

namespace quillo {

// False when work raised; the error has then been shown.
bool GuardedSlot(const std::function<void()>& work);
// An error message through the prompt port.
void ShowReportError(const std::string& text);

}  // namespace quillo
