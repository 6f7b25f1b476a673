/*
 * Builds the duplicate-order prompt from its generated form as a fixed-size dialog. Each time it
 * is shown, it moves to the centre of its screen's available area.
 */
#include "app/ui/SaveTX.h"

#include <QScreen>

#include "ui_SaveTX.h"

namespace quillo {

TSaveTXForm::TSaveTXForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::SaveTXForm>()) {
  ui_->setupUi(this);
  // The system-menu hint is added alongside the close box, which the other fixed dialogs do not
  // set.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TSaveTXForm::~TSaveTXForm() = default;

void TSaveTXForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // On the desktop's centre, not the owner's.
  if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
}

}  // namespace quillo
