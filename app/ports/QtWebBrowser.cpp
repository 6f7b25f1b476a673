/*
 * Puts the browser port on Qt WebEngine pages that share one profile. A TQtWebBrowser owns a view
 * and its TQtWebPage and tracks load start and end in flags that feed the progress callback. It
 * answers every read or page action by wrapping a script in a JSON envelope, running it, and
 * pumping events until the answer arrives or the time-out passes. TQtBrowserCookies mirrors the
 * profile's cookie store through its add and remove signals.
 */
#include "app/ports/QtWebBrowser.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>

#include "platform/ports/EventPump.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

namespace {
// How long Navigate waits for the end of a load it replaces.
constexpr uint32_t kReplacedLoadWaitMs = 3000;
}  // namespace

// The page of one browser: new windows by the browser's rule, script
// dialogs only where the seller can see them, certificate errors refused.
class TQtWebPage : public QWebEnginePage {
 public:
  TQtWebPage(QWebEngineProfile& profile, TQtWebBrowser& owner) : QWebEnginePage(&profile, &owner), owner_(owner) {
    connect(this, &QWebEnginePage::certificateError,
            [](const QWebEngineCertificateError& error) { QWebEngineCertificateError(error).rejectCertificate(); });
  }

 protected:
  // OnNewWindow is asked with an empty URL. The new window opens only when it returns a
  // TQtWebBrowser, whose page then takes the load; null, or any other browser type, refuses the
  // window.
  QWebEnginePage* createWindow(WebWindowType) override {
    if (!owner_.OnNewWindow) return nullptr;
    auto* target = dynamic_cast<TQtWebBrowser*>(owner_.OnNewWindow(std::string()));
    return target ? target->Page() : nullptr;
  }
  // View is a QPointer, so it reads null once the view is gone, and the browser then counts as
  // hidden. While hidden, confirms and prompts answer false.
  bool Shown() const { return owner_.View() && owner_.View()->isVisible(); }
  void javaScriptAlert(const QUrl& origin, const QString& msg) override {
    if (Shown()) QWebEnginePage::javaScriptAlert(origin, msg);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
    return Shown() && QWebEnginePage::javaScriptConfirm(origin, msg);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& value, QString* result) override {
    return Shown() && QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
  }
  // The marketplace pages' console output is for their developers, not for
  // the seller's terminal.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

 private:
  TQtWebBrowser& owner_;
};

namespace {

// Serialises a one-element array and cuts off the brackets, leaving a quoted, escaped JSON string
// literal to paste into scripts. For text a"b the array text is ["a\"b"] and the result is "a\"b",
// so quotes in ids and values stay inside the literal.
QString Json(const std::string& text) {
  const QByteArray array = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The user's data folder (XDG_DATA_HOME) set to another folder for the
// life of this object.
class TScopedDataHome {
 public:
  // Remembers whether the variable was set and what it held, so the destructor can restore it or
  // unset it. Copying is deleted so the restore runs once.
  explicit TScopedDataHome(const QString& folder)
      : had_(qEnvironmentVariableIsSet(kName)), before_(qgetenv(kName)) {
    qputenv(kName, folder.toLocal8Bit());
  }
  ~TScopedDataHome() {
    if (had_) {
      qputenv(kName, before_);
    } else {
      qunsetenv(kName);
    }
  }
  TScopedDataHome(const TScopedDataHome&) = delete;
  TScopedDataHome& operator=(const TScopedDataHome&) = delete;

 private:
  static constexpr const char* kName = "XDG_DATA_HOME";
  bool had_;
  QByteArray before_;
};

std::string Str(const QJsonValue& value) { return value.toString().toStdString(); }

// A leading dot marks a domain cookie: .a.b gives HostOnly false and Domain a.b, while a.b gives
// HostOnly true. An empty path becomes /, and a session cookie gets Expires 0.
THttpCookie FromQt(const QNetworkCookie& c) {
  THttpCookie cookie;
  QString domain = c.domain();
  cookie.HostOnly = !domain.startsWith('.');
  if (!cookie.HostOnly) domain.remove(0, 1);
  cookie.Domain = domain.toStdString();
  cookie.Path = c.path().isEmpty() ? "/" : c.path().toStdString();
  cookie.Name = c.name().toStdString();
  cookie.Value = c.value().toStdString();
  cookie.Secure = c.isSecure();
  cookie.HttpOnly = c.isHttpOnly();
  cookie.Expires = c.isSessionCookie() ? 0 : c.expirationDate().toSecsSinceEpoch();
  return cookie;
}

// Reverses FromQt: the dot is put back for cookies that are not host-only, and Expires 0 sets no
// date, which leaves a session cookie.
QNetworkCookie ToQt(const THttpCookie& cookie) {
  QNetworkCookie c(QByteArray::fromStdString(cookie.Name), QByteArray::fromStdString(cookie.Value));
  c.setDomain(QString::fromStdString((cookie.HostOnly ? "" : ".") + cookie.Domain));
  c.setPath(QString::fromStdString(cookie.Path));
  c.setSecure(cookie.Secure);
  c.setHttpOnly(cookie.HttpOnly);
  if (cookie.Expires != 0) c.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.Expires));
  return c;
}

}  // namespace

// The profile is made once and never deleted, and later calls return it whatever folder they pass.
// programFolder is joined to WebData without a separator, so it must end with one for the data to
// land inside it.
QWebEngineProfile& QuilloWebProfile(const std::string& programFolder) {
  static QWebEngineProfile* profile = nullptr;
  if (!profile) {
    const QString folder = QString::fromStdString(programFolder) + QStringLiteral("WebData");
    QDir().mkpath(folder);
    {
      // A named profile starts in a folder of its name under the user's data
      // folder, and may write its first settings there, before it can be
      // pointed elsewhere: it starts inside WebData instead.
      const TScopedDataHome start(folder + QStringLiteral("/Start"));
      profile = new QWebEngineProfile(QStringLiteral("Quillo"));
    }
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder + QStringLiteral("/Cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
  }
  return *profile;
}

// The view is a child of the parent widget and the page is a child of this object, so the page
// goes with the browser while the view goes with its widget.
TQtWebBrowser::TQtWebBrowser(QWebEngineProfile& profile, QWidget* parent) : QObject(parent) {
  view_ = new QWebEngineView(parent);
  page_ = new TQtWebPage(profile, *this);
  view_->setPage(page_);
  connect(page_, &QWebEnginePage::loadStarted, this, [this] {
    hasDocument_ = true;
    loading_ = true;
    if (OnProgressChange) OnProgressChange(0, 100);
  });
  // Progress is passed on only while it is below 100; the end of a load is reported once, as 0 of
  // 0, by loadFinished.
  connect(page_, &QWebEnginePage::loadProgress, this, [this](int progress) {
    if (OnProgressChange && progress < 100) OnProgressChange(progress, 100);
  });
  // loading_ is cleared even while draining, and that is what ends Navigate's wait loop.
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
    loading_ = false;
    if (draining_) return;
    if (OnProgressChange) OnProgressChange(0, 0);
  });
  connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (OnLocationChange) OnLocationChange(url.toString().toStdString());
  });
}

// Callbacks are cleared and the page is disconnected first. The page, a child of this object, is
// destroyed after this body, so signals it sends then reach no lambda or callback.
TQtWebBrowser::~TQtWebBrowser() {
  OnProgressChange = nullptr;
  OnNewWindow = nullptr;
  OnLocationChange = nullptr;
  if (page_) page_->disconnect(this);
}

void TQtWebBrowser::Navigate(const std::string& url) {
  // A load still running (even after Stop) reports its end later, often
  // after the new load has begun and cleared the document; a caller waiting
  // for the new page would take that end for the new page's and read an empty
  // document. Its end is waited out first (briefly), unreported.
  if (loading_) {
    // ScopeExit resets draining_ even if an event handler throws during the wait.
    draining_ = true;
    const ScopeExit drained([this] { draining_ = false; });
    page_->triggerAction(QWebEnginePage::Stop);
    // Events are pumped for at most 3000 ms. loading_ is cleared afterwards even if the old load
    // never reported its end.
    const uint32_t start = GetTickCount();
    while (loading_ && TicksSince(start, GetTickCount()) < kReplacedLoadWaitMs) ProcessMessages();
    loading_ = false;
  }
  // hasDocument_ is set before the load starts, so Evaluate runs scripts even before loadStarted
  // arrives.
  hasDocument_ = true;
  page_->load(QUrl(QString::fromStdString(url)));
}
void TQtWebBrowser::Stop() { page_->triggerAction(QWebEnginePage::Stop); }
void TQtWebBrowser::GoBack() { page_->triggerAction(QWebEnginePage::Back); }
void TQtWebBrowser::GoForward() { page_->triggerAction(QWebEnginePage::Forward); }
void TQtWebBrowser::Refresh() { page_->triggerAction(QWebEnginePage::Reload); }
std::string TQtWebBrowser::LocationURL() { return page_->url().toString().toStdString(); }
bool TQtWebBrowser::HasDocument() { return hasDocument_; }

// The body must use return. It runs inside a function whose result comes back as {v:...}, or as
// {e:...} when it throws. For the body return 3; the page answers {"v":3} and Evaluate returns
// [3]. A thrown error becomes EBrowserError carrying its text, and an empty answer counts as no
// document.
std::string TQtWebBrowser::Evaluate(const std::string& body) {
  if (!hasDocument_) throw EBrowserError("no document");
  struct TAnswer {
    bool done = false;
    QVariant value;
  };
  // The answer is shared with the callback, so a callback that arrives after a time-out throw
  // still writes to live memory.
  auto answer = std::make_shared<TAnswer>();
  const QString script = QStringLiteral("(function(){try{return JSON.stringify({v:(function(){") +
                         QString::fromStdString(body) +
                         QStringLiteral("})()});}catch(e){return JSON.stringify({e:String(e)});}})()");
  page_->runJavaScript(script, [answer](const QVariant& value) {
    answer->value = value;
    answer->done = true;
  });
  // Waiting pumps events, so other handlers, including this browser's load signals, can run before
  // Evaluate returns.
  const uint32_t start = GetTickCount();
  while (!answer->done) {
    if (TicksSince(start, GetTickCount()) > static_cast<uint32_t>(ScriptTimeoutMs))
      throw EBrowserError("the page did not answer in time");
    ProcessMessages();
  }
  const QJsonObject object = QJsonDocument::fromJson(answer->value.toString().toUtf8()).object();
  if (object.contains(QStringLiteral("e"))) throw EBrowserError(Str(object.value(QStringLiteral("e"))));
  if (!object.contains(QStringLiteral("v")) && answer->value.toString().isEmpty())
    throw EBrowserError("no document");
  const QJsonValue value = object.value(QStringLiteral("v"));
  // The value is wrapped back into a one-element array so that every JSON type, strings and null
  // included, travels as one text.
  return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).toStdString();
}

std::string TQtWebBrowser::EvaluateString(const std::string& script) {
  const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(Evaluate(script))).array();
  // Anything but a string, null included, throws not readable, so the body getters throw when
  // document.body is missing.
  if (array.isEmpty() || !array.at(0).isString()) throw EBrowserError("not readable");
  return Str(array.at(0));
}

int TQtWebBrowser::EvaluateCount(const std::string& script) {
  const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(Evaluate(script))).array();
  // An empty array or a non-number answer reads as 0.
  return array.isEmpty() ? 0 : array.at(0).toInt();
}

std::string TQtWebBrowser::BodyOuterHTML() {
  return EvaluateString("return document.body ? document.body.outerHTML : null;");
}

std::string TQtWebBrowser::BodyInnerHTML() {
  return EvaluateString("return document.body ? document.body.innerHTML : null;");
}

std::string TQtWebBrowser::ElementInnerHTML(const std::string& id) {
  return EvaluateString("var e=document.getElementById(" + Json(id).toStdString() + ");return e?e.innerHTML:null;");
}

// Each matching element becomes an object with short keys, which are read back in that same order
// into TBrowserElement; absent attributes read as empty strings.
std::vector<TBrowserElement> TQtWebBrowser::Elements(const std::string& tag) {
  const std::string json = Evaluate(
      "var r=[];var l=document.getElementsByTagName(" + Json(tag).toStdString() +
      ");for(var i=0;i<l.length;i++){var e=l[i];r.push({t:e.tagName.toLowerCase(),id:e.id||'',n:e.getAttribute('name')||'',"
      "c:e.className||'',ty:(e.type||'').toLowerCase(),v:(e.value===undefined?'':String(e.value)),"
      "h:e.getAttribute('href')||'',tg:e.getAttribute('target')||'',x:e.innerText||''});}return r;");
  std::vector<TBrowserElement> elements;
  const QJsonArray outer = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
  for (const QJsonValue& item : outer.at(0).toArray()) {
    const QJsonObject o = item.toObject();
    elements.push_back({Str(o["t"]), Str(o["id"]), Str(o["n"]), Str(o["c"]), Str(o["ty"]), Str(o["v"]), Str(o["h"]),
                        Str(o["tg"]), Str(o["x"])});
  }
  return elements;
}

int TQtWebBrowser::SetValueById(const std::string& id, const std::string& value) {
  // Sets every element whose id equals the given one, not just the first. It fires input and
  // change on each so page scripts see the edit, and returns how many were set.
  return EvaluateCount("var n=0,id=" + Json(id).toStdString() + ",v=" + Json(value).toStdString() +
                       ";document.querySelectorAll('[id]').forEach(function(e){if(e.id===id){e.value=v;"
                       "e.dispatchEvent(new Event('input',{bubbles:true}));e.dispatchEvent(new "
                       "Event('change',{bubbles:true}));n++;}});return n;");
}

int TQtWebBrowser::ClickById(const std::string& id) {
  return EvaluateCount("var e=document.getElementById(" + Json(id).toStdString() + ");if(!e)return 0;e.click();return 1;");
}

int TQtWebBrowser::ClickElement(const std::string& tag, int index) {
  // The index is pasted into the script as a number; if no element exists at that place, the
  // result is 0.
  return EvaluateCount("var e=document.getElementsByTagName(" + Json(tag).toStdString() + ")[" + std::to_string(index) +
                       "];if(!e)return 0;e.click();return 1;");
}

int TQtWebBrowser::SetSelectedIndex(const std::string& id, int index) {
  return EvaluateCount("var e=document.getElementById(" + Json(id).toStdString() +
                       ");if(!e||e.selectedIndex===undefined)return 0;e.selectedIndex=" + std::to_string(index) +
                       ";e.dispatchEvent(new Event('change',{bubbles:true}));return 1;");
}

// Only visible password inputs count, meaning those with a non-null offsetParent, and only the
// first maxFields of them in document order. Returns how many were filled.
int TQtWebBrowser::FillPasswordFields(const std::string& password, int maxFields) {
  return EvaluateCount(
      "var f=Array.prototype.filter.call(document.querySelectorAll('input[type=password]'),function(e){return "
      "e.offsetParent!==null;}).slice(0," +
      std::to_string(maxFields) + ");var v=" + Json(password).toStdString() +
      ";f.forEach(function(e){e.focus();e.value=v;e.dispatchEvent(new Event('input',{bubbles:true}));"
      "e.dispatchEvent(new Event('change',{bubbles:true}));});return f.length;");
}

std::string TQtWebBrowser::RunPageScript(const std::string& script) {
  const std::string json = Evaluate(script);
  // "[value]" -> "value"
  return json.size() >= 2 ? json.substr(1, json.size() - 2) : "null";
}

std::vector<THttpCookie> TQtWebBrowser::Cookies(const std::string& url) {
  // Reads from whichever IBrowserCookies port is installed; with none installed, the list is
  // empty.
  IBrowserCookies* cookies = InstalledPort<IBrowserCookies>();
  return cookies ? cookies->CookiesFor(url) : std::vector<THttpCookie>{};
}

// Adds and removals in the profile's store are copied into the mirror. loadAllCookies makes the
// store announce its saved cookies, so the mirror fills from them as well.
TQtBrowserCookies::TQtBrowserCookies(QWebEngineProfile& profile) : profile_(profile) {
  QWebEngineCookieStore* store = profile_.cookieStore();
  connect(store, &QWebEngineCookieStore::cookieAdded, this,
          [this](const QNetworkCookie& cookie) { mirror_.Store({FromQt(cookie)}); });
  connect(store, &QWebEngineCookieStore::cookieRemoved, this,
          [this](const QNetworkCookie& cookie) { mirror_.Remove(FromQt(cookie)); });
  store->loadAllCookies();
}

std::vector<THttpCookie> TQtBrowserCookies::CookiesFor(const std::string& url) { return mirror_.CookiesFor(url); }

// The mirror is updated at once, so CookiesFor sees these cookies without waiting on the profile's
// store.
void TQtBrowserCookies::Store(const std::vector<THttpCookie>& cookies) {
  mirror_.Store(cookies);
  for (const THttpCookie& cookie : cookies) profile_.cookieStore()->setCookie(ToQt(cookie));
}

}  // namespace quillo
