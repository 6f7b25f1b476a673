/*
 * Builds the product short-name dialog over Tbase_spjcFormState. The grid's pop-up menu is made
 * from the state's GridPop items, and each action calls its item's Click. Enter in KeyEdit goes to
 * the state's KeyEditKeyPress. Both the form and its items are held by reference or address, so
 * they must outlive the dialog.
 */
#include "app/ui/base_spjc.h"

#include <QKeyEvent>
#include <QMenu>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DBNavPlusWidget.h"
#include "core/windows/base_spjc.h"
#include "ui_base_spjc.h"

namespace quillo {

Tbase_spjcForm::Tbase_spjcForm(Tbase_spjcFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::base_spjcForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  auto* menu = new QMenu(this);
  menu->setObjectName("GridPop");
  for (TMenuItemState& item : form_.GridPop) {
    QAction* action = menu->addAction(Q(item.Caption));
    action->setObjectName(Q(item.Name));
    if (!item.ShortCut.empty()) {
      action->setShortcut(QKeySequence(Q(item.ShortCut)));
      // The shortcuts work while the grid has the focus, not only in the menu.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      ui_->DBGridEh1->addAction(action);
    }
    // The action keeps this item's address, so GridPop must not move or drop its items while the
    // menu exists.
    TMenuItemState* raw = &item;
    connect(action, &QAction::triggered, this, [raw] { RunGuarded([raw] { raw->Click(); }); });
  }
  ui_->DBGridEh1->SetPopupMenu(menu);
  ui_->KeyEdit->installEventFilter(this);
  // After 增加 the new row is typed into at once (queued: after the insert itself).
  TDBGridEh* grid = ui_->DBGridEh1;
  connect(ui_->DBNavPlus1->Button(nbInsert), &QAbstractButton::clicked, grid, [grid] { grid->FocusFirstEditableCell(); },
          Qt::QueuedConnection);
}

Tbase_spjcForm::~Tbase_spjcForm() = default;

bool Tbase_spjcForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->KeyEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      bool taken = false;
      // Enter reaches the state as the character '\r'. When the state takes it, the key is
      // swallowed; otherwise the edit handles it as usual.
      RunGuarded([&] { taken = form_.KeyEditKeyPress('\r'); });
      if (taken) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
