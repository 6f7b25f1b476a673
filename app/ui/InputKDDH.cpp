/*
 * Builds the first-waybill-number dialog and routes two kinds of input through one event filter to
 * its state: left clicks released on Label2, and key presses in the number edit. The state can
 * also move focus by naming a control through OnFocus. The destructor clears OnFocus so the state
 * never calls into a destroyed dialog.
 */
#include "app/ui/InputKDDH.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/HandlerGuard.h"
#include "core/windows/InputKDDH.h"
#include "ui_InputKDDH.h"

namespace quillo {

TInputKDDHForm::TInputKDDHForm(TInputKDDHFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::InputKDDHForm>()) {
  ui_->setupUi(this);
  // A fixed dialog in the middle of the desktop: title and close box only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui_->SKDDHEdit->setMaxLength(TInputKDDHFormState::kSKDDHMaxLength);
  ui_->SKDDHEdit->installEventFilter(this);
  ui_->Label2->installEventFilter(this);
  ui_->SKDDHEdit->setFocus();
  // The name is looked up among all descendants; an unknown name does nothing.
  form_.OnFocus = [this](const std::string& control) {
    if (auto* w = findChild<QWidget*>(QString::fromStdString(control))) w->setFocus();
  };
}

TInputKDDHForm::~TInputKDDHForm() { form_.OnFocus = nullptr; }

bool TInputKDDHForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Label2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    RunGuarded([this] { form_.Click("Label2"); });
    return true;
  }
  if (watched == ui_->SKDDHEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Moving and editing keys without text (arrows, Delete, Home) stay the edit's.
    char32_t typed = 0;
    // Enter and Backspace become carriage-return and backspace characters. Other keys give the
    // first UCS-4 code point of their text, e.g. typing "7" passes U'7'.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) typed = U'\r';
    else if (key->key() == Qt::Key_Backspace) typed = U'\b';
    else if (!key->text().isEmpty()) typed = key->text().toUcs4().value(0);
    else return false;
    bool pass = false;
    RunGuarded([&] { pass = form_.SKDDHEditKeyPress(typed); });
    // The key is swallowed unless the state's handler returned true; pass stays false if the
    // guarded call never sets it.
    return !pass;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
