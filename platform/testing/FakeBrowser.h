#pragma once
// A scripted browser for tests: pages by address (the body's inner HTML),
// reactions to clicks and navigations, content that changes later (through
// a TVirtualEventPump), document reads that fail a set number of times, and
// a log of everything done to it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ports/BrowserPort.h"
#include "platform/ports/EventPump.h"

namespace quillo {

class TFakeBrowser : public TWebBrowser {
 public:
  // Bodies by address; an address without a page loads an empty body.
  std::map<std::string, std::string> Pages;
  // Scripted reactions: a click on an element by id, a navigation to an address.
  std::map<std::string, std::function<void(TFakeBrowser&)>> OnClickId;
  std::map<std::string, std::function<void(TFakeBrowser&)>> OnArrive;
  // A page script holding the key runs the reaction (a script that turns a page).
  std::map<std::string, std::function<void(TFakeBrowser&)>> OnScript;
  // With a pump, a load ends LoadMs after Navigate; without, within Navigate.
  TVirtualEventPump* Pump = nullptr;
  uint32_t LoadMs = 0;
  // The next so many document reads raise EBrowserError.
  int FailingReads = 0;
  // Every read raises while set.
  bool ReadsFail = false;
  // Where Cookies reads (none: no cookies).
  TMemoryCookies* CookieStore = nullptr;

  // What was done: "navigate <url>", "set <id>=<value>", "click <id>",
  // "click <tag>[<i>]", "select <id>=<i>", "password <n>", "stop", "back", ...
  std::vector<std::string> Log;
  int Reads() const { return reads_; }

  // The shown document's body; setting it is a page changing itself.
  const std::string& Body() const { return body_; }
  void SetBody(std::string body) { body_ = std::move(body); }
  void SetNoDocument() { hasDocument_ = false; }
  // Ends the running load now (progress (0, 0)).
  void FinishLoad();
  // A page's request for a new window, as a link with a target makes it.
  TWebBrowser* OpenNewWindow(const std::string& url);

  void Navigate(const std::string& url) override;
  void Stop() override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  std::string LocationURL() override { return location_; }
  bool HasDocument() override { return hasDocument_; }
  std::string BodyOuterHTML() override;
  std::string BodyInnerHTML() override;
  std::string ElementInnerHTML(const std::string& id) override;
  std::vector<TBrowserElement> Elements(const std::string& tag) override;
  int SetValueById(const std::string& id, const std::string& value) override;
  int ClickById(const std::string& id) override;
  int ClickElement(const std::string& tag, int index) override;
  int SetSelectedIndex(const std::string& id, int index) override;
  int FillPasswordFields(const std::string& password, int maxFields = 2) override;
  std::string RunPageScript(const std::string& script) override;
  std::vector<THttpCookie> Cookies(const std::string& url) override;

 private:
  void Read();
  void Load(const std::string& url, bool addToHistory);

  std::string location_;
  std::string body_;
  bool hasDocument_ = false;
  bool loading_ = false;
  uint64_t loadNumber_ = 0;
  int reads_ = 0;
  std::vector<std::string> history_;
  int historyIndex_ = -1;
};

}  // namespace quillo
