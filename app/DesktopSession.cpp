/*
 * Reports whether a desktop session exists: any one of QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY
 * being non-empty is enough.
 */
#include "app/DesktopSession.h"

#include <cstdlib>

namespace quillo {
namespace {

// Treats null and empty the same, as unset.
bool Set(const char* value) { return value && *value; }

}  // namespace

bool DesktopSessionAvailable(const char* qpaPlatform, const char* display, const char* waylandDisplay) {
  // A platform chosen by name (offscreen, vnc, ...) is left to Qt.
  return Set(qpaPlatform) || Set(display) || Set(waylandDisplay);
}

bool DesktopSessionAvailable() {
  return DesktopSessionAvailable(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                 std::getenv("WAYLAND_DISPLAY"));
}

std::string NoDesktopSessionMessage() {
  return "quillo: 需要图形桌面会话才能运行（DISPLAY 和 WAYLAND_DISPLAY 都未设置）。\n"
         "quillo: a desktop session is needed to run (neither DISPLAY nor WAYLAND_DISPLAY is set).\n";
}

}  // namespace quillo
