/*
 * Builds the item statistics dialog from its generated form and gives its print-menu button a
 * pop-up menu. The menu is rebuilt on each click from the main window's print menu state: the view
 * and edit groups become submenus, and the setup item is added last. Each action calls Click on
 * the menu item state it was built from.
 */
#include "app/ui/HBTJ.h"

#include <QMenu>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "core/datamodule/DataM.h"
#include "core/orderlist/HBTJ.h"
#include "core/state/MainFormState.h"
#include "ui_HBTJ.h"

namespace quillo {

THBTJForm::THBTJForm(THBTJFormState& form, TDataModule1& dm, QWidget* parent)
    : QDialog(parent), form_(form), dm_(dm), ui_(std::make_unique<Ui::HBTJForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  printMenu_ = new QMenu(this);
  printMenu_->setObjectName("PrintMenu");
  // The binder clicks the state's handler first; the menu follows it.
  connect(ui_->PrintMenuButton, &QAbstractButton::clicked, this, [this] { PopUpPrintMenu(); },
          Qt::QueuedConnection);
}

THBTJForm::~THBTJForm() = default;

// Clearing first keeps each pop-up to one copy of the groups. The actions hold references into
// each group's Items, so they depend on those lists staying in place while the menu lives.
void THBTJForm::PopUpPrintMenu() {
  printMenu_->clear();
  TPrintMenuState& menu = dm_.MainForm().PrintMenu;
  for (TMenuItemState* group : {&menu.Nview, &menu.Nedit}) {
    QMenu* sub = printMenu_->addMenu(Q(group->Caption));
    sub->setObjectName(Q(group->Name));
    for (const TMenuItemState& item : group->Items) {
      QAction* action = sub->addAction(Q(item.Caption));
      connect(action, &QAction::triggered, this, [&item] { RunGuarded([&item] { item.Click(); }); });
    }
  }
  QAction* setup = printMenu_->addAction(Q(menu.Nsetup.Caption));
  setup->setObjectName(Q(menu.Nsetup.Name));
  connect(setup, &QAction::triggered, this, [&menu] { RunGuarded([&menu] { menu.Nsetup.Click(); }); });
  // The button's top-left corner is mapped from its own coordinates to the screen, so the menu
  // opens over the button.
  printMenu_->popup(ui_->PrintMenuButton->mapToGlobal(QPoint(0, 0)));
}

}  // namespace quillo
