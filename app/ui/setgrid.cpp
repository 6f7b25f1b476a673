/*
 * Builds the column-layout dialog and passes every single character typed into its two edits
 * through TsetgridFormState::WidthEditKeyPress. The handler receives the state of the control that
 * sent the key, together with the character.
 */
#include "app/ui/setgrid.h"

#include <QKeyEvent>

#include "app/HandlerGuard.h"
#include "core/windows/setgrid.h"
#include "ui_setgrid.h"

namespace quillo {

TsetgridForm::TsetgridForm(TsetgridFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::setgridForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui_->WidthEdit->installEventFilter(this);
  ui_->RowHeightEdit->installEventFilter(this);
}

TsetgridForm::~TsetgridForm() = default;

bool TsetgridForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const QString text = static_cast<QKeyEvent*>(event)->text();
  // Only typed characters: moving keys and shortcuts have no text.
  if (text.size() != 1) return QDialog::eventFilter(watched, event);
  char32_t key = text.at(0).unicode();
  // Any watched object other than WidthEdit is taken as RowHeightEdit, since only these two have
  // this filter installed.
  TControlState& sender = watched == ui_->WidthEdit ? static_cast<TControlState&>(form_.WidthEdit)
                                                    : static_cast<TControlState&>(form_.RowHeightEdit);
  bool discard = false;
  RunGuarded([&] {
    form_.WidthEditKeyPress(sender, key);
    // A key the handler has set to 0 is dropped. Any other key goes on as typed, because a changed
    // value is not put back into the event.
    discard = key == 0;
  });
  return discard || QDialog::eventFilter(watched, event);
}

}  // namespace quillo
