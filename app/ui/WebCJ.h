#pragma once
// The collection browser window "批量采集浏览器": modeless, one instance.
// Its toolbar, two visible browsers (one in front), the hidden browser of
// the batch operations, the settings pages and a status bar with the load
// progress, bound to TWebCJFormState; its handlers are TWebCJForm's.
// TWebCJOpener is what the main window's login buttons open it through.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QProgressBar;
class QStackedWidget;

namespace quillo {

class TDataModule1;
class TFormBinder;
class TMainFormHandlers;
class TQtWebBrowser;
class TQtBrowserCookies;
class IBrowserCookies;
class TWebBrowser;
class TWebCJForm;
class TWebCJFormState;

class TWebCJWindow : public QWidget {
 public:
  TWebCJWindow(TDataModule1& dm, const std::string& programFolder, QWidget* parent = nullptr);
  ~TWebCJWindow() override;

  TWebCJForm& Form() { return *form_; }
  TWebCJFormState& State() { return *state_; }
  TQtWebBrowser& WebB1() { return *webB1_; }
  TQtWebBrowser& WebB2() { return *webB2_; }
  // Closed by the seller or the program; it goes once its operations end.
  bool Closing() const { return closing_; }

  // The page capture the browser integration makes of browser's page: the
  // capture markers around its address, then the body's inner HTML (or the
  // element "page"'s); empty when the page cannot be read.
  static std::string PageCapture(TWebBrowser& browser);
  // The context-menu entry "使用沃岚快递单智能采集打印": the capture onto the
  // clipboard, then OnCaptured (the main window collects it). Shown while
  // this returns true (the main window's IESCB2).
  void CaptureToMainWindow(TWebBrowser& browser);
  std::function<void()> OnCaptured;
  std::function<bool()> CaptureMenuShown;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildSettingsPages(QStackedWidget& pages);
  void KeepBounds();
  void AddCaptureMenu(TQtWebBrowser& browser);

  std::unique_ptr<TWebCJFormState> state_;
  TQtWebBrowser* webB1_ = nullptr;
  TQtWebBrowser* webB2_ = nullptr;
  TQtWebBrowser* tempWebB_ = nullptr;
  std::unique_ptr<TWebCJForm> form_;
  std::unique_ptr<TFormBinder> binder_;
  QStackedWidget* browsers_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool closing_ = false;
};

// Opens the one collection browser window or raises it; installs itself
// into the main window's handlers as their CollectionBrowser.
class TWebCJOpener {
 public:
  TWebCJOpener(TDataModule1& dm, TMainFormHandlers& handlers, std::string programFolder);
  ~TWebCJOpener();
  // The open window, or null.
  TWebCJWindow* Window() const;
  TWebCJWindow& Show();

 private:
  TDataModule1& dm_;
  TMainFormHandlers& handlers_;
  std::string programFolder_;
  // The browsers' cookies for the program's own requests, installed with
  // the first window: WebEngine starts only when a browser is opened.
  std::unique_ptr<TQtBrowserCookies> cookies_;
  IBrowserCookies* previousCookies_ = nullptr;
};

}  // namespace quillo
