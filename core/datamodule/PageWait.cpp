/*
 * Keeps one loaded flag per browser, which that browser's progress event sets on (0, 0), and a
 * wait loop that processes messages until the flag is set, the window stops, or LoadLimitMs
 * passes. Stop sets every flag so that running waits leave their loops and then report false.
 */
#include "core/datamodule/PageWait.h"

#include <string>

#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"

namespace quillo {

void TPageWait::Attach(TWebBrowser& browser, std::function<void(int, int)> progress) {
  loaded_[&browser] = false;
  // The hook captures this and the browser by reference, so both must outlive the browser's
  // progress events.
  browser.OnProgressChange = [this, &browser, progress = std::move(progress)](int value, int max) {
    if (progress) progress(value, max);
    if (value == 0 && max == 0) loaded_[&browser] = true;
  };
}

bool TPageWait::Loaded(const TWebBrowser& browser) const {
  const auto it = loaded_.find(&browser);
  return it != loaded_.end() && it->second;
}

void TPageWait::SetLoaded(const TWebBrowser& browser, bool value) { loaded_[&browser] = value; }

void TPageWait::Stop() {
  stopped_ = true;
  for (auto& [browser, loaded] : loaded_) loaded = true;
}

bool TPageWait::NavigateAndWait(TWebBrowser& browser, const std::string& url) {
  if (stopped_) return false;
  ClearLoaded(browser);
  browser.Navigate(url);
  return WaitLoaded(browser);
}

bool TPageWait::WaitLoaded(TWebBrowser& browser) {
  const uint32_t start = GetTickCount();
  while (!Loaded(browser)) {
    if (TicksSince(start, GetTickCount()) > LoadLimitMs) {
      browser.Stop();
      return false;
    }
    ProcessMessages();
  }
  // A wait ended by Stop finds its flag set but still returns false, because stopped_ is read
  // after the loop.
  return !stopped_;
}

}  // namespace quillo
