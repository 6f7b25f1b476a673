/*
 * Hosts the order download form. The dialog makes two browsers on the shared profile inside the
 * list area, creates TDownDDForm over them and the state, and lays the browsers out whenever the
 * state reports a move or the list area is resized. Closing goes through the form's
 * FormCloseQuery.
 */
#include "app/ui/DownDD.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QWebEngineView>

#include "app/HandlerGuard.h"
#include "app/ports/QtWebBrowser.h"
#include "core/datamodule/DataM.h"
#include "integration/browser/DownDD.h"
#include "integration/browser/WebCJForm.h"
#include "platform/ports/DialogPort.h"
#include "ui_DownDD.h"

namespace quillo {
namespace {

// Where the browsers wait while not shown: small boxes behind the list.
constexpr QRect kDownWebBox{300, 200, 100, 100};
constexpr QRect kDownYZWebBox{200, 200, 100, 100};

}  // namespace

TDownDDWindow::TDownDDWindow(TDownDDFormState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::DownDDForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  ui_->DDListView->horizontalHeader()->setStretchLastSection(true);
  ui_->DDListView->verticalHeader()->setDefaultSectionSize(20);
  ui_->HeaderImage->installEventFilter(this);
  ui_->ListArea->installEventFilter(this);

  QWebEngineProfile& profile = QuilloWebProfile(state_.DataModule->Program().ExePath);
  downWeb_ = new TQtWebBrowser(profile, ui_->ListArea);
  downYZWeb_ = new TQtWebBrowser(profile, ui_->ListArea);
  downWeb_->View()->setObjectName(QStringLiteral("DownWeb"));
  downYZWeb_->View()->setObjectName(QStringLiteral("DownYZWeb"));
  // The hook is set before the form exists, so moves reported during FormCreate already lay out
  // the browsers.
  state_.OnBrowsersMoved = [this] { PlaceBrowsers(); };
  form_ = std::make_unique<TDownDDForm>(*state_.DataModule, state_, *state_.WebCJ, *downWeb_, *downYZWeb_);
  form_->FormCreate();
  PlaceBrowsers();
}

TDownDDWindow::~TDownDDWindow() {
  // The hook is cleared so the state keeps no callback into this window once it is gone.
  state_.OnBrowsersMoved = nullptr;
  form_.reset();
}

void TDownDDWindow::PlaceBrowsers() {
  const QRect whole = ui_->ListArea->rect();
  QWebEngineView* down = downWeb_->View();
  QWebEngineView* yz = downYZWeb_->View();
  // Both browsers always stay shown; one the state does not show sits in its small box, lowered
  // behind the list.
  down->setGeometry(state_.DownWebShown ? whole : kDownWebBox);
  yz->setGeometry(state_.DownYZWebShown ? whole : kDownYZWebBox);
  down->show();
  yz->show();
  // A shown browser stands over the list; the others behind it.
  state_.DownWebShown ? down->raise() : down->lower();
  state_.DownYZWebShown ? yz->raise() : yz->lower();
}

void TDownDDWindow::reject() {
  bool close = false;
  // Unless the query runs and returns true, close stays false and the window stays open.
  RunGuarded([&] { close = form_->FormCloseQuery(); });
  if (close) QDialog::reject();
}

void TDownDDWindow::closeEvent(QCloseEvent* event) {
  bool close = false;
  RunGuarded([&] { close = form_->FormCloseQuery(); });
  if (close) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

bool TDownDDWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->HeaderImage && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { form_->HeaderDblClick(); });
    // The double-click is consumed, so the header image never sees it.
    return true;
  }
  if (watched == ui_->ListArea && event->type() == QEvent::Resize) PlaceBrowsers();
  return QDialog::eventFilter(watched, event);
}

void InstallDownDDWindow(TDataModule1& dm) {
  // The state lives on the stack for the modal run, and dm is captured by reference, so the data
  // module must outlive the hook.
  WebCJHooks().ShowDownDDForm = [&dm](TWebCJForm& webCJ) {
    TDownDDFormState state;
    state.DataModule = &dm;
    state.WebCJ = &webCJ.State;
    ShowModal(state);
  };
}

}  // namespace quillo
