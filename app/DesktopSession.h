#pragma once
// Whether the program can open windows here. Without a platform chosen in
// QT_QPA_PLATFORM, Qt needs a desktop session (DISPLAY for X11,
// WAYLAND_DISPLAY for Wayland); started without one (a plain ssh login, a
// text console), Qt would end with an English message about reinstalling.
#include <string>

namespace quillo {

// Decided from the three environment values (null or empty when unset).
bool DesktopSessionAvailable(const char* qpaPlatform, const char* display, const char* waylandDisplay);
bool DesktopSessionAvailable();

// What the program says on stderr when there is none, in Chinese and English.
std::string NoDesktopSessionMessage();

}  // namespace quillo
