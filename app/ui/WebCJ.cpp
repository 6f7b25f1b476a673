/*
 * Builds the collection window and its opener. TWebCJWindow creates a toolbar, a stack of three
 * browsers sharing one web profile, settings pages with a tab bar, and a status bar with a
 * progress bar. It then hands the browsers to TWebCJForm, which works on the TWebCJFormState the
 * window owns. The state drives the view through its OnBringToFront, OnMaximize, OnProgress and
 * OnHide hooks, and a modal result closes the window. TWebCJOpener points the main form's
 * CollectionBrowser handlers at Show, which keeps one window in a function-static QPointer,
 * creates it and the cookie port on demand, and otherwise reuses it.
 */
#include "app/ui/WebCJ.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/FormBinder.h"
#include "app/HandlerGuard.h"
#include "app/forms/MainFormHandlers.h"
#include "app/ports/QtWebBrowser.h"
#include "core/datamodule/DataM.h"
#include "integration/browser/WebCJForm.h"
#include "platform/ports/ClipboardPort.h"

namespace quillo {
namespace {

// Qt nulls a QPointer when its object is deleted, so Show and Window see null after deleteLater or
// an explicit delete.
QPointer<TWebCJWindow>& OpenWindow() {
  static QPointer<TWebCJWindow> window;
  return window;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TWebCJWindow::TWebCJWindow(TDataModule1& dm, const std::string& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(std::make_unique<TWebCJFormState>()) {
  setObjectName(QStringLiteral("WebCJForm"));
  // Closing only hides the window; deletion comes through OnRelease's deleteLater or the opener's
  // destructor.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(1100, 760);
  QWebEngineProfile& profile = QuilloWebProfile(programFolder);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* toolbar = new QToolBar(QStringLiteral("批量采集工具条"), this);
  toolbar->setObjectName(QStringLiteral("TBToolbar1"));
  // Each tool button is named after its item, and its tip is found by scanning every hint for that
  // name.
  for (TButtonState* item : state_->ToolbarItems()) {
    auto* button = new QToolButton(toolbar);
    button->setObjectName(Q(item->Name()));
    button->setText(Q(item->Caption()));
    for (const auto& [name, hint] : state_->Hints)
      if (name == item->Name()) button->setToolTip(Q(hint));
    toolbar->addWidget(button);
  }
  layout->addWidget(toolbar);

  browsers_ = new QStackedWidget(this);
  webB1_ = new TQtWebBrowser(profile, browsers_);
  webB2_ = new TQtWebBrowser(profile, browsers_);
  webB1_->View()->setObjectName(QStringLiteral("WebB1"));
  webB2_->View()->setObjectName(QStringLiteral("WebB2"));
  browsers_->addWidget(webB1_->View());
  browsers_->addWidget(webB2_->View());
  layout->addWidget(browsers_, 1);
  // The hidden browser is the stack's third page: behind the others until a
  // batch run brings it over the client area for a captcha.
  tempWebB_ = new TQtWebBrowser(profile, browsers_);
  tempWebB_->View()->setObjectName(QStringLiteral("TempWebB"));
  browsers_->addWidget(tempWebB_->View());

  auto* tabs = new QTabBar(this);
  for (const std::string& caption : state_->PageCaptions) tabs->addTab(Q(caption));
  tabs->setShape(QTabBar::RoundedSouth);
  auto* pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  BuildSettingsPages(*pages);
  pages->setMaximumHeight(90);
  layout->addWidget(pages);
  // The tab bar sits under the pages, and its RoundedSouth shape matches that position.
  layout->addWidget(tabs);
  // Syncing runs both ways without looping, because setCurrentIndex with an unchanged index emits
  // no currentChanged.
  connect(tabs, &QTabBar::currentChanged, this, [this](int index) { state_->PageControl1.SetPageIndex(index); });
  state_->PageControl1.Observe([tabs](TControlState& c, TStateChange) {
    tabs->setCurrentIndex(static_cast<TNotebookState&>(c).PageIndex());
  });

  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  progress_ = new QProgressBar(status);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setMaximumWidth(240);
  status->addPermanentWidget(progress_);
  layout->addWidget(status);

  AddCaptureMenu(*webB1_);
  AddCaptureMenu(*webB2_);
  form_ = std::make_unique<TWebCJForm>(dm, *state_, *webB1_, *webB2_, *tempWebB_);
  // Maps the state's browser number to a stack page: 0 shows page 2 (TempWebB), 2 shows page 1
  // (WebB2), and any other number shows page 0 (WebB1).
  state_->OnBringToFront = [this](int browser) { browsers_->setCurrentIndex(browser == 0 ? 2 : browser == 2 ? 1 : 0); };
  state_->OnMaximize = [this](bool maximized) { maximized ? showMaximized() : showNormal(); };
  state_->OnProgress = [this] {
    // (0, 0) is the end of loading: a full bar.
    progress_->setRange(0, state_->ProgressMax > 0 ? state_->ProgressMax : 100);
    // For example, ProgressMax 50 with Progress 20 shows 20 of 50, while ProgressMax 0 shows 100
    // of 100.
    progress_->setValue(state_->ProgressMax > 0 ? state_->Progress : 100);
  };
  state_->OnHide = [this] { hide(); };
  // Once the window is deleted, OpenWindow's pointer reads null, and the next Show builds a new
  // window.
  form_->OnRelease = [this] { deleteLater(); };
  // Closing through the toolbar or the program: the modal result closes a modeless window.
  state_->Observe([this](TFormState& f, TFormChange change) {
    if (change == TFormChange::ModalResult && f.ModalResult() != mrNone) close();
  });
  binder_ = std::make_unique<TFormBinder>(*state_, *this);
  // FormCreate runs only once the form, the hooks and the binder are all in place.
  form_->FormCreate();
}

// The binder goes first and then the form. Both go while the browsers, which Qt deletes later with
// the children, still exist.
TWebCJWindow::~TWebCJWindow() {
  binder_.reset();
  form_.reset();
}

// Each page gets a horizontal layout, and a trailing stretch pushes its controls left. Pages are
// stacked as TabSheet1, TabSheet4, TabSheet2, TabSheet3, and the tabs select them by that
// position.
void TWebCJWindow::BuildSettingsPages(QStackedWidget& pages) {
  auto page = [&](const char* name) {
    auto* widget = new QWidget(&pages);
    widget->setObjectName(QString::fromLatin1(name));
    new QHBoxLayout(widget);
    pages.addWidget(widget);
    return widget;
  };
  auto add = [](QWidget* owner, QWidget* child, const std::string& name) {
    child->setObjectName(Q(name));
    owner->layout()->addWidget(child);
  };
  QWidget* p0 = page("TabSheet1");
  add(p0, new QComboBox(p0), "CJBox");
  add(p0, new QCheckBox(p0), "CB1");
  add(p0, new QCheckBox(p0), "CB2");
  add(p0, new QCheckBox(p0), "CB3");
  QWidget* p1 = page("TabSheet4");
  add(p1, new QComboBox(p1), "CJFXBox");
  add(p1, new QCheckBox(p1), "CB1FX");
  QWidget* p2 = page("TabSheet2");
  add(p2, new QCheckBox(p2), "SPCJBox");
  add(p2, new QComboBox(p2), "HHEdit");
  add(p2, new QLabel(QStringLiteral("的值作为商品简称"), p2), "HHLabel");
  QWidget* p3 = page("TabSheet3");
  for (const char* name : {"FH_CB2", "FH_CB3", "FH_CB4", "FH_CB5"}) add(p3, new QCheckBox(p3), name);
  // The static cast holds because page() gave every page a QHBoxLayout.
  for (int i = 0; i < pages.count(); ++i) static_cast<QHBoxLayout*>(pages.widget(i)->layout())->addStretch();
}

// Tries the body's HTML first and falls back to the element "page" if that throws EBrowserError.
// If both fail it returns an empty string; otherwise the URL between the two markers is followed
// by the HTML.
std::string TWebCJWindow::PageCapture(TWebBrowser& browser) {
  std::string html;
  try {
    html = browser.BodyInnerHTML();
  } catch (const EBrowserError&) {
    try {
      html = browser.ElementInnerHTML("page");
    } catch (const EBrowserError&) {
      return {};
    }
  }
  return "KVSOFTIE9S" + browser.LocationURL() + "KVSOFTIE9E" + html;
}

void TWebCJWindow::CaptureToMainWindow(TWebBrowser& browser) {
  const std::string capture = PageCapture(browser);
  // An empty capture leaves the clipboard untouched and fires no OnCaptured.
  if (capture.empty()) return;
  Clipboard().Clear();
  Clipboard().SetAsText(capture);
  if (OnCaptured) OnCaptured();
}

void TWebCJWindow::AddCaptureMenu(TQtWebBrowser& browser) {
  QWebEngineView* view = browser.View();
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The browser is captured by reference; it is a child of the window, so it lives as long as this
  // connection does.
  connect(view, &QWidget::customContextMenuRequested, this, [this, view, &browser](const QPoint& pos) {
    QMenu* menu = view->createStandardContextMenu();
    // Each popup deletes itself when it closes, so a fresh menu is built on every right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // CaptureMenuShown is asked on every right click, so the entry follows the current setting.
    if (CaptureMenuShown && CaptureMenuShown()) {
      menu->addSeparator();
      QAction* capture = menu->addAction(QStringLiteral("使用沃岚快递单智能采集打印"));
      connect(capture, &QAction::triggered, this, [this, &browser] { RunGuarded([&] { CaptureToMainWindow(browser); }); });
    }
    menu->popup(view->mapToGlobal(pos));
  });
}

void TWebCJWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepBounds();
}

void TWebCJWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepBounds();
}

// Stores the outer frame, title bar included, in the state after every move and resize.
void TWebCJWindow::KeepBounds() {
  const QRect frame = frameGeometry();
  state_->Bounds = {frame.left(), frame.top(), frame.width(), frame.height()};
}

void TWebCJWindow::closeEvent(QCloseEvent* event) {
  // closing_ makes FormClose run only once, even when close is called again. The event is always
  // accepted.
  if (!closing_) {
    closing_ = true;
    RunGuarded([this] { state_->FormClose(); });
  }
  event->accept();
}

TWebCJOpener::TWebCJOpener(TDataModule1& dm, TMainFormHandlers& handlers, std::string programFolder)
    : dm_(dm), handlers_(handlers), programFolder_(std::move(programFolder)) {
  // Each handler goes through Show, so the window is created or brought forward before it is used.
  handlers_.CollectionBrowser.Show = [this] { Show(); };
  handlers_.CollectionBrowser.NavigateWebB1 = [this](const std::string& url) { Show().WebB1().Navigate(url); };
  handlers_.CollectionBrowser.AutoLogin = [this](int mode, const std::string& user, const std::string& password) {
    TWebCJForm& form = Show().Form();
    // Any mode other than 1 or 2 only shows the window.
    if (mode == 1) form.AutoTaoBao(user, password);
    if (mode == 2) form.AutoTaoBao2(user, password);
  };
}

TWebCJOpener::~TWebCJOpener() {
  // The handlers are cleared first, so the main form cannot call into this opener after it is
  // gone.
  handlers_.CollectionBrowser = {};
  // Deleting a null pointer does nothing, so this is fine when no window is open.
  delete OpenWindow().data();
  // The previous cookie port is restored only if this opener installed its own.
  if (cookies_) InstallPort<IBrowserCookies>(previousCookies_);
}

TWebCJWindow* TWebCJOpener::Window() const { return OpenWindow().data(); }

TWebCJWindow& TWebCJOpener::Show() {
  QPointer<TWebCJWindow>& window = OpenWindow();
  // A window that is already closing is replaced by a new one rather than reused.
  if (!window || window->Closing()) {
    // The cookie port is installed once per opener, on the first Show, and the port it replaces is
    // kept for the destructor.
    if (!cookies_) {
      cookies_ = std::make_unique<TQtBrowserCookies>(QuilloWebProfile(programFolder_));
      previousCookies_ = InstallPort<IBrowserCookies>(cookies_.get());
    }
    window = new TWebCJWindow(dm_, programFolder_);
    // The browsers' context menu collects the page while IESCB2 is on, as
    // the browser integration's entry does.
    window->CaptureMenuShown = [this] { return dm_.MainForm().IESCB2.Checked(); };
    window->OnCaptured = [this] { handlers_.WMAppRequest(1, 0); };
    window->show();
    // FormShow runs only for a newly made window, after it is on screen.
    window->State().FormShow();
  }
  // Every call restores, raises and activates the window and makes browser 1 the active one,
  // whether the window is new or reused.
  window->showNormal();
  window->raise();
  window->activateWindow();
  window->Form().SetActiveBrowser(1);
  return *window;
}

}  // namespace quillo
