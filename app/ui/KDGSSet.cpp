/*
 * Builds the courier-rule dialog and lets its state pump the event loop through ProcessMessages
 * during long work. Escape (reject) and the close box both ask the state's CanClose, so a refusal
 * leaves the dialog open.
 */
#include "app/ui/KDGSSet.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "core/orderlist/KDGSSet.h"
#include "ui_KDGSSet.h"

namespace quillo {

TKDGSSetForm::TKDGSSetForm(TKDGSSetFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::KDGSSetForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  form_.ProcessMessages = [] { QCoreApplication::processEvents(); };
}

// Cleared so the state cannot pump events through a dialog that is gone.
TKDGSSetForm::~TKDGSSetForm() { form_.ProcessMessages = nullptr; }

void TKDGSSetForm::reject() {
  if (form_.CanClose()) QDialog::reject();
}

void TKDGSSetForm::closeEvent(QCloseEvent* event) {
  if (form_.CanClose())
    QDialog::closeEvent(event);
  else
    event->ignore();
}

}  // namespace quillo
