#pragma once
// How the embedded browser (Qt WebEngine, on Chromium) starts. Chromium reads
// these settings from the environment at its first use, so they are made
// before the application object exists.
// - Chromium's sandbox refuses to run for the root user and ends the whole
//   process at the first browser window: as root the browser runs without it
//   (QTWEBENGINE_DISABLE_SANDBOX), as an ordinary user it keeps it.
// - Chromium's own diagnostics stay out of the terminal (only its fatal
//   errors remain), and so do Qt WebEngine's start-up dump.
#include <string>

namespace quillo {

// runsAsRoot: the effective user is root. Settings the user made in the
// environment beforehand are kept. Returns one line for the terminal when the
// sandbox was turned off here, else empty.
std::string PrepareEmbeddedBrowser(bool runsAsRoot);

}  // namespace quillo
