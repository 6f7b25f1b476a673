#include "app/ui/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <filesystem>
#include <stdexcept>

#include "app/FormBinder.h"
#include "app/HandlerGuard.h"
#include "core/DataM.h"
#include "core/LogFiles.h"
#include "platform/ClipboardPort.h"
#include "platform/IniFiles.h"
#include "platform/ScopeExit.h"
#include "ui_main.h"

namespace quillo {
namespace {

constexpr int kResumeMilliseconds = 200;

}  // namespace

TMainForm::TMainForm(TProgramState& program, TMainFormState& state, std::string exePath, std::string runParam)
    : program_(program),
      state_(state),
      ui_(std::make_unique<Ui::MainForm>()),
      requests_([this](TAppRequest request) { RunGuarded([&] { WMAppRequest(request.wParam, request.lParam); }); }) {
  ui_->setupUi(this);
  resume_.setInterval(kResumeMilliseconds);
  connect(&resume_, &QTimer::timeout, this, [this] {
    requests_.Resume();
    if (requests_.Waiting() == 0) resume_.stop();
  });
  FormCreate(std::move(exePath), std::move(runParam));
  binder_ = std::make_unique<TFormBinder>(state_, *this);
  QPointer<TMainForm> self(this);
  // Queued: the window closes once the handler that asked for it has returned.
  program_.CloseMainForm = [self] {
    if (self) QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
  };
}

TMainForm::~TMainForm() {
  binder_.reset();
  program_.CloseMainForm = nullptr;
}

void TMainForm::FormCreate(std::string exePath, std::string runParam) {
  program_.ExePath = std::move(exePath);
  program_.RunParam = std::move(runParam);
  program_.LogPath = program_.ExePath + "Log/";
  std::filesystem::create_directories(program_.LogPath);  // a failure is the error of the start
  LoadIinSet();

  state_.SetCaption(std::string(kMainFormCaption) + kVersionText);
  auto* version = new QLabel(QString::fromUtf8(kVersionText), statusBar());
  version->setObjectName("fcStatusBar1Panel0");
  statusBar()->addWidget(version);
  statusBar()->setSizeGripEnabled(false);

  // Fixed border, minimise and close only, in the middle of the desktop.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(574, 441);
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::LoadIinSet() {
  const TIniFile ini(program_.ExePath + kSettingsFile);
  state_.IECCB2.SetChecked(ini.ReadBool("IECCB", "FromClipbrd", true));
}

void TMainForm::SetDataModule(TDataModule1* dataModule) {
  dataModule_ = dataModule;
  requests_.SetBusyTest([dataModule] { return dataModule && dataModule->OrderBusy(); });
}

void TMainForm::PostAppRequest(TAppRequest request) {
  requests_.Post(request);
  if (requests_.Waiting() > 0) resume_.start();
}

TDataModule1& TMainForm::DataModule() const {
  if (!dataModule_) throw std::logic_error("the main window has no data module yet");
  return *dataModule_;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainForm::FormShow() {
  if (!program_.RunParam.empty() || state_.IECCB2.Checked()) {
    CollectClipboard();
  } else {
    DataModule().InitMainForm();
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // FormClose: the line grid lets go of the data module's lines first.
  state_.DBGridEh1.SetDataSource(nullptr);
  QMainWindow::closeEvent(event);
  // The program ends with its main window, whatever other windows are open.
  if (event->isAccepted()) QCoreApplication::quit();
}

void TMainForm::BringToFront() {
  if (isMinimized()) {
    showNormal();
  } else {
    raise();
    activateWindow();
  }
}

void TMainForm::WMAppRequest(int32_t wParam, int32_t lParam) {
  BringToFront();
  switch (wParam) {
    case 1: CollectClipboard(); break;
    case 2: ShowPlusOrder(lParam); break;
    default:
      if (state_.IECCB2.Checked()) CollectClipboard();
      break;
  }
}

void TMainForm::CollectClipboard() {
  TDataModule1& dm = DataModule();
  WriteLogFile(program_.LogPath, "ClipCapture", Clipboard().AsText());
  dm.GetHtml(false, "", true, "");
}

void TMainForm::ShowPlusOrder(int32_t bh) {
  if (program_.PlusMode != 1) return;
  // An order that is not stored changes nothing: CurBH keeps naming the
  // order the window shows, so no later save or line edit goes astray.
  const int32_t shown = program_.CurBH;
  program_.CurBH = bh;
  TOrderOutcome outcome = TOrderOutcome::None;
  ScopeExit restore([&] {
    if (outcome != TOrderOutcome::Shown) program_.CurBH = shown;
  });
  outcome = DataModule().CZFHInfo("SHOW");
}

}  // namespace quillo
