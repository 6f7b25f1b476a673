/*
 * Builds the main window over TMainFormState and sends its events to TMainFormHandlers, while the
 * binder ties the controls to the state. PostAppRequest queues the requests of later starts in
 * TAppRequestQueue. While the data module reports an order save or a batch run, requests wait, and
 * the resume timer retries every 200 ms until none is left. A one-shot timer loads the built-in
 * help page ten seconds after creation. The print menu is rebuilt from the state on each click,
 * and closing the window quits the application.
 */
#include "app/ui/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>

#include "app/FormBinder.h"
#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DBNavPlusWidget.h"
#include "app/ui/MainSMSMenu.h"
#include "app/ui/StatusBarHint.h"
#include "core/datamodule/DataM.h"
#include "ui_main.h"

// The help page is built into the app library; a static library's resources
// are registered by hand.
static void InitHelpResource() { Q_INIT_RESOURCE(help); }

namespace quillo {
namespace {

constexpr int kResumeMilliseconds = 200;
constexpr const char* kHelpPage = ":/help/index.html";

// The seven edits whose typed characters pass JSEditKeyPress.
constexpr const char* kNumericEdits[] = {"JSEdit", "WeightEdit", "TJEdit", "BJFEdit",
                                         "YFEdit", "YFJEAEdit",  "YFJEBEdit"};
// Labels that act on a click.
constexpr const char* kClickLabels[] = {"FKBoxLab", "SetKDGSLab", "Label65", "F_SMSViewLab"};

}  // namespace

void WBLoadHTML(QTextBrowser& browser, const std::string& html) { browser.setHtml(Q(html)); }

TMainForm::TMainForm(TProgramState& program, TMainFormState& state, std::string exePath, std::string runParam)
    : program_(program),
      state_(state),
      handlers_(program, state),
      ui_(std::make_unique<Ui::MainForm>()),
      requests_([this](TAppRequest request) { RunGuarded([&] { WMAppRequest(request.wParam, request.lParam); }); }) {
  ui_->setupUi(this);
  ::InitHelpResource();
  resume_.setInterval(kResumeMilliseconds);
  // The queue is asked to resume every 200 ms, and the timer stops itself once nothing waits, so
  // it runs only while some request is held back.
  connect(&resume_, &QTimer::timeout, this, [this] {
    requests_.Resume();
    if (requests_.Waiting() == 0) resume_.stop();
  });
  // FormCreate runs here, before the status bar, the event filters and the binder below are set
  // up.
  handlers_.FormCreate(std::move(exePath), std::move(runParam));

  auto* version = new QLabel(QString::fromUtf8(kVersionText), statusBar());
  version->setObjectName("fcStatusBar1Panel0");
  statusBar()->addWidget(version);
  auto* hint = new QLabel(statusBar());
  hint->setObjectName("fcStatusBar1Hint");
  statusBar()->addWidget(hint, 1);
  new TStatusBarHint(*this, *hint);  // owned by the panel
  statusBar()->setSizeGripEnabled(false);

  // Fixed border, minimise and close only, in the middle of the desktop.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(574, 441);
  // Moves the window's centre onto the centre of the available area. For example, with a 1920×1040
  // area the centre is (959, 519) and the window's centre is (286, 220), so the window goes to
  // (673, 299).
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

  // Key presses in these edits go to eventFilter, where any typed character that JSEditKeyPasses
  // rejects is dropped.
  for (const char* name : kNumericEdits) findChild<QLineEdit*>(name)->installEventFilter(this);
  for (const char* name : kClickLabels) {
    auto* label = findChild<QLabel*>(name);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
  }
  // A double-click on Panel1 goes to Panel1DblClick through eventFilter and is consumed there.
  ui_->Panel1->installEventFilter(this);
  // After 增加 the new line is typed into at once (queued: after the insert itself).
  if (auto* nav = findChild<TDBNavPlusWidget*>("DBNavPlus1")) {
    auto* lines = findChild<TDBGridEh*>("DBGridEh1");
    connect(nav->Button(nbInsert), &QAbstractButton::clicked, lines, [lines] { lines->FocusFirstEditableCell(); },
            Qt::QueuedConnection);
  }

  InstallSMSMenu(*this, state_.SMSMBPop);
  printMenu_ = new QMenu(this);
  printMenu_->setObjectName("PrintMenu");
  state_.SetOnClick("PrintMenuButton", [this] { PrintMenuButtonClick(); });

  // The help timer fires once, ten seconds after the window is made. GTimerTimer also stops it, so
  // a restart from outside still loads the page once per tick.
  gTimer_.setSingleShot(true);
  gTimer_.setInterval(kGTimerInterval);
  connect(&gTimer_, &QTimer::timeout, this, Guarded([this] { GTimerTimer(); }));
  gTimer_.start();

  binder_ = std::make_unique<TFormBinder>(state_, *this);
  // The closure can be called after the window is gone; the QPointer is null by then, so a late
  // call does nothing.
  QPointer<TMainForm> self(this);
  // Queued: the window closes once the handler that asked for it has returned.
  program_.CloseMainForm = [self] {
    if (self) QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
  };
}

TMainForm::~TMainForm() {
  // Callbacks that capture this window are removed from the state and the program, which are held
  // by reference and can still be used afterwards.
  binder_.reset();
  state_.SetOnClick("PrintMenuButton", {});
  program_.CloseMainForm = nullptr;
}

void TMainForm::SetDataModule(TDataModule1* dataModule) {
  handlers_.SetDataModule(dataModule);
  // The busy test reads the pointer given here. With a null data module nothing counts as busy,
  // and requests run at once.
  requests_.SetBusyTest(
      [dataModule] { return dataModule && (dataModule->OrderBusy() || dataModule->BatchRunning()); });
}

void TMainForm::PostAppRequest(TAppRequest request) {
  requests_.Post(request);
  // Post may run the request at once; the resume timer starts only when the request was held back.
  if (requests_.Waiting() > 0) resume_.start();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event on every show, for example after a restore; shown_ limits FormShow to
  // the first one.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainForm::FormShow() { handlers_.FormShow(); }

void TMainForm::GTimerTimer() {
  gTimer_.stop();
  QFile page(kHelpPage);
  // If the resource cannot be opened, the help pane is left as it is.
  if (!page.open(QIODevice::ReadOnly)) return;
  const QByteArray html = page.readAll();
  WBLoadHTML(*ui_->WebB1, std::string(html.constData(), size_t(html.size())));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // FormClose: the line grid lets go of the data module's lines first.
  state_.DBGridEh1.SetDataSource(nullptr);
  QMainWindow::closeEvent(event);
  // The program ends with its main window, whatever other windows are open.
  if (event->isAccepted()) QCoreApplication::quit();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
    // JSEditKeyPress: typed characters only; keys that type nothing pass.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only the first code point of the text is tested, so typing "a" tests 'a'. Returning true
    // drops the key before the edit sees it.
    if (!text.isEmpty() && !JSEditKeyPasses(text.toUcs4().value(0))) return true;
  } else if (type == QEvent::MouseButtonRelease && qobject_cast<QLabel*>(watched)) {
    // The label's objectName is its control name in the state, as for the names in kClickLabels.
    // The release is not consumed.
    const std::string name = watched->objectName().toStdString();
    RunGuarded([&] { state_.Click(name); });
  } else if (type == QEvent::MouseButtonDblClick && watched == ui_->Panel1) {
    RunGuarded([this] { handlers_.Panel1DblClick(); });
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::BringToFront() {
  // A minimised window is restored; otherwise it is only raised and activated, keeping its size
  // and place.
  if (isMinimized()) {
    showNormal();
  } else {
    raise();
    activateWindow();
  }
}

void TMainForm::WMAppRequest(int32_t wParam, int32_t lParam) {
  BringToFront();
  handlers_.WMAppRequest(wParam, lParam);
}

void TMainForm::PrintMenuButtonClick() {
  handlers_.PrintMenuButtonClick();
  // The menu is rebuilt after the handler runs, so any change the handler makes to PrintMenu shows
  // in this popup.
  RebuildPrintMenu();
  // The menu's top-left corner at the arrow button's top-left corner.
  auto* arrow = findChild<QToolButton*>("PrintMenuButton");
  printMenu_->popup(arrow->mapToGlobal(QPoint(0, 0)));
}

void TMainForm::RebuildPrintMenu() {
  printMenu_->clear();
  TPrintMenuState& menu = state_.PrintMenu;
  // Two submenus, Nview then Nedit, each filled with its own items, and then the single Nsetup
  // action at the end.
  for (TMenuItemState* group : {&menu.Nview, &menu.Nedit}) {
    QMenu* sub = printMenu_->addMenu(Q(group->Caption));
    sub->setObjectName(Q(group->Name));
    for (const TMenuItemState& item : group->Items) {
      QAction* action = sub->addAction(Q(item.Caption));
      // The action refers to the item in place. The next rebuild clears these actions together
      // with their references.
      connect(action, &QAction::triggered, this, Guarded([&item] { item.Click(); }));
    }
  }
  QAction* setup = printMenu_->addAction(Q(menu.Nsetup.Caption));
  setup->setObjectName(Q(menu.Nsetup.Name));
  connect(setup, &QAction::triggered, this, Guarded([&menu] { menu.Nsetup.Click(); }));
}

}  // namespace quillo
