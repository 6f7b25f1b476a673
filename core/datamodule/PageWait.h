#pragma once
// How the browser windows wait for a page: one loaded flag per browser,
// set by the browser's progress event when it reports the end of loading
// (progress 0 of 0), and one stop flag for the window. A wait processes
// messages until the flag is set; it gives up when the window stops (its
// closing sets the stop flag and every loaded flag) or when the page takes
// longer than the load limit, which ends the operation as a stop does.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quillo {

class TWebBrowser;

class TPageWait {
 public:
  // Longest wait for one page; a page still loading then is stopped.
  uint32_t LoadLimitMs = 60000;

  // Hooks the browser's progress event: the loaded flag, and progress for
  // a progress bar (its (0, 0) included) when given.
  void Attach(TWebBrowser& browser, std::function<void(int, int)> progress = {});
  bool Loaded(const TWebBrowser& browser) const;
  void SetLoaded(const TWebBrowser& browser, bool value);

  bool Stopped() const { return stopped_; }
  void ClearStop() { stopped_ = false; }
  // The window stops: the stop flag and every loaded flag set, so every
  // running wait ends.
  void Stop();

  // Clears the loaded flag, navigates, waits: true once loaded, false when
  // the operation must end (stopped, or the load limit passed).
  bool NavigateAndWait(TWebBrowser& browser, const std::string& url);
  // Waits for a load the caller started after ClearLoaded (a click that
  // submits a form): as NavigateAndWait.
  void ClearLoaded(const TWebBrowser& browser) { SetLoaded(browser, false); }
  bool WaitLoaded(TWebBrowser& browser);

 private:
  std::map<const TWebBrowser*, bool> loaded_;
  bool stopped_ = false;
};

}  // namespace quillo
