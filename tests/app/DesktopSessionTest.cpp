// Without a chosen Qt platform the program needs DISPLAY or WAYLAND_DISPLAY.
#include "app/DesktopSession.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// The session check takes the Qt platform name, DISPLAY and WAYLAND_DISPLAY as three possibly null
// strings, so each case can be tried without touching the real environment.
TEST(DesktopSession, NeedsADisplayUnlessAPlatformIsChosen) {
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool available;
  };
  // Null and empty strings both count as unset: with no platform, either display variable alone is
  // enough, and "offscreen" is enough with neither.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {"", "", "", false},          {nullptr, ":0", nullptr, true},
      {nullptr, nullptr, "wayland-0", true}, {"offscreen", nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopSessionAvailable(c.platform, c.display, c.wayland), c.available)
        << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-");
  }
  // The message must carry both its Chinese and its English wording.
  const std::string message = NoDesktopSessionMessage();
  EXPECT_NE(message.find("图形桌面"), std::string::npos);
  EXPECT_NE(message.find("desktop session"), std::string::npos);
}

}  // namespace
}  // namespace quillo
