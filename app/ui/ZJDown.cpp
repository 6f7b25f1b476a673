/*
 * Builds the download window from its generated form and ties it to TZJDownFormState in both
 * directions. The constructor installs the state's progress and close callbacks, and the
 * destructor removes them. A click on Label2 reaches the state's Click through the event filter.
 * The bar starts from the state's current progress, so a window made partway through a download
 * shows the right value.
 */
#include "app/ui/ZJDown.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "app/HandlerGuard.h"
#include "app/forms/ZJDown.h"
#include "ui_ZJDown.h"

namespace quillo {

TZJDownForm::TZJDownForm(TZJDownFormState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::ZJDownForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  ui_->Image1->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(40, 40));
  ui_->Label2->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so a mouse release on it is caught in eventFilter instead.
  ui_->Label2->installEventFilter(this);
  ui_->QProgressBar1->setRange(0, 100);
  ui_->QProgressBar1->setValue(state_.Progress());
  state_.OnProgressChange = [this](int percent) { ui_->QProgressBar1->setValue(percent); };
  state_.CloseWindow = [this] { hide(); };
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.center() - rect().center());
  }
}

TZJDownForm::~TZJDownForm() {
  // Cleared so that later progress or close calls from the state do not reach this destroyed
  // dialog.
  state_.OnProgressChange = nullptr;
  state_.CloseWindow = nullptr;
}

bool TZJDownForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Label2 && event->type() == QEvent::MouseButtonRelease) {
    RunGuarded([this] { state_.Click("Label2"); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
