#pragma once
// An embedded web browser as the windows that drive marketplace pages see
// it: navigation, the loaded document (read as HTML, elements by id or tag),
// small acts on the document that report how many elements they reached,
// page scripts, and the browser's cookies. The program gives its windows
// Qt WebEngine browsers (app/ports/QtWebBrowser.h), tests a TFakeBrowser.
//
// Reads of the document raise EBrowserError when the document cannot be
// read (no document, a script failure, a read that did not answer in time);
// a missing element raises too, as the platform's automation error did.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ports/HttpPort.h"
#include "platform/ports/PortSlot.h"

namespace quillo {

class EBrowserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One element of the document, as Elements lists it.
struct TBrowserElement {
  std::string Tag;  // lower case: "a", "input", ...
  std::string Id;
  std::string Name;
  std::string ClassName;
  std::string Type;   // input type, lower case
  std::string Value;  // of inputs and selects
  std::string Href;
  std::string Target;
  std::string InnerText;
};

class TWebBrowser {
 public:
  virtual ~TWebBrowser() = default;

  virtual void Navigate(const std::string& url) = 0;
  virtual void Stop() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;
  virtual std::string LocationURL() = 0;
  virtual bool HasDocument() = 0;

  virtual std::string BodyOuterHTML() = 0;
  virtual std::string BodyInnerHTML() = 0;
  // The first element with that id; EBrowserError when there is none.
  virtual std::string ElementInnerHTML(const std::string& id) = 0;
  // Elements of the tag (any case), or of every tag for "*", in document order.
  virtual std::vector<TBrowserElement> Elements(const std::string& tag) = 0;

  // Acts; each gives the number of elements it reached (0: none there).
  // Every element with the id gets the value (inputs fire their change).
  virtual int SetValueById(const std::string& id, const std::string& value) = 0;
  virtual int ClickById(const std::string& id) = 0;
  // The index-th element (from 0) of the tag.
  virtual int ClickElement(const std::string& tag, int index) = 0;
  virtual int SetSelectedIndex(const std::string& id, int index) = 0;
  // Types the password into the page's visible password fields, the first
  // maxFields of them in document order.
  virtual int FillPasswordFields(const std::string& password, int maxFields = 2) = 0;
  // Runs script in the page; its value as JSON text ("null" for none).
  virtual std::string RunPageScript(const std::string& script) = 0;

  // The cookies the browser would send to url, HttpOnly ones too.
  virtual std::vector<THttpCookie> Cookies(const std::string& url) = 0;

  // Load progress; (0, 0) reports the end of loading.
  std::function<void(int progress, int progressMax)> OnProgressChange;
  // A page asks for a new window (a link with a target, a script): the
  // handler names the browser that shows it, or null to refuse.
  std::function<TWebBrowser*(const std::string& url)> OnNewWindow;
  // The page's address changed (links followed inside the page included).
  std::function<void(const std::string& url)> OnLocationChange;
};

// The cookies the embedded browsers share, for requests the program makes
// on their behalf (MarketGet): read before a request and stored back after.
class IBrowserCookies {
 public:
  virtual ~IBrowserCookies() = default;
  virtual std::vector<THttpCookie> CookiesFor(const std::string& url) = 0;
  virtual void Store(const std::vector<THttpCookie>& cookies) = 0;
};
using ScopedBrowserCookies = ScopedPort<IBrowserCookies>;

// Whether cookie goes with a request to url (domain, path, scheme).
bool CookieMatchesUrl(const THttpCookie& cookie, const std::string& url);

// The cookies in memory: the fake's store, and the Qt store's mirror.
class TMemoryCookies : public IBrowserCookies {
 public:
  std::vector<THttpCookie> CookiesFor(const std::string& url) override;
  // A cookie replaces the one of the same domain, path and name; an expired
  // one (Expires in the past) removes it.
  void Store(const std::vector<THttpCookie>& cookies) override;
  void Remove(const THttpCookie& cookie);
  const std::vector<THttpCookie>& All() const { return cookies_; }

 private:
  std::vector<THttpCookie> cookies_;
};

}  // namespace quillo
