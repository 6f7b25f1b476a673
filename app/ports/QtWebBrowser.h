#pragma once
// The browser port on Qt WebEngine. Every browser of the program shares one
// profile kept in the program folder's "WebData" (cookies, cache), so a
// login in one window holds in all and for the program's own requests
// (MarketGet, through the installed IBrowserCookies). Page scripts get their
// values as JSON; a read is awaited with events running and fails after
// 10 s. Downloads and pages with certificate errors are refused; script
// dialogs of a hidden browser are dismissed unseen.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/ports/BrowserPort.h"

#include <QWebEngineView>
class QWebEngineProfile;
class QWidget;

namespace quillo {

class TQtWebPage;

// The one profile, made on first use under programFolder + "WebData".
QWebEngineProfile& QuilloWebProfile(const std::string& programFolder);

class TQtWebBrowser : public QObject, public TWebBrowser {
  Q_OBJECT
 public:
  TQtWebBrowser(QWebEngineProfile& profile, QWidget* parent);
  ~TQtWebBrowser() override;

  QWebEngineView* View() const { return view_; }
  // Longest wait for a page script's answer.
  int ScriptTimeoutMs = 10000;

  void Navigate(const std::string& url) override;
  void Stop() override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  std::string LocationURL() override;
  bool HasDocument() override;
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

  TQtWebPage* Page() const { return page_; }

 private:
  // Runs a script that yields a JSON text and returns it; EBrowserError on
  // a script error, a missing answer within the time-out, or no document.
  std::string Evaluate(const std::string& script);
  std::string EvaluateString(const std::string& script);
  int EvaluateCount(const std::string& script);

  QPointer<QWebEngineView> view_;
  TQtWebPage* page_ = nullptr;
  bool hasDocument_ = false;
  // Between the page's load start and load end.
  bool loading_ = false;
  // While Navigate waits out the end of a load it replaces: that end is not
  // reported, so a wait for the new page cannot take it for its own.
  bool draining_ = false;
};

// The shared profile's cookies as the port for the program's own requests:
// a mirror kept from the profile's cookie store, and cookies stored here go
// into the profile too.
class TQtBrowserCookies : public QObject, public IBrowserCookies {
  Q_OBJECT
 public:
  explicit TQtBrowserCookies(QWebEngineProfile& profile);
  std::vector<THttpCookie> CookiesFor(const std::string& url) override;
  void Store(const std::vector<THttpCookie>& cookies) override;

 private:
  QWebEngineProfile& profile_;
  TMemoryCookies mirror_;
};

}  // namespace quillo
