#include "app/EmbeddedBrowserStart.h"

#include <QLoggingCategory>
#include <cstdlib>

namespace quillo {
namespace {

constexpr const char* kSandboxSwitch = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr const char* kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";
// Chromium's levels: 0 info, 1 warning, 2 error, 3 fatal.
constexpr const char* kQuietLogging = "--log-level=3";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string PrepareEmbeddedBrowser(bool runsAsRoot) {
  std::string note;
  if (runsAsRoot && Env(kSandboxSwitch).empty()) {
    ::setenv(kSandboxSwitch, "1", 1);
    note = "quillo: 以 root 用户运行，内置浏览器不使用 Chromium 沙箱（以普通用户运行更安全）";
  }

  std::string flags = Env(kChromiumFlags);
  if (flags.find("--log-level") == std::string::npos) {
    flags += flags.empty() ? kQuietLogging : std::string(" ") + kQuietLogging;
    ::setenv(kChromiumFlags, flags.c_str(), 1);
  }
  // Qt WebEngine's dump of its start-up parameters; QT_LOGGING_RULES, when
  // set, still has the last word.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  return note;
}

}  // namespace quillo
