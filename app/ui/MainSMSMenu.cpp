/*
 * Gives the two SMS template memos a context menu that is built afresh from TSMSMenuState at each
 * right click. Before the menu shows, the state is told which memo opened it and gets PasteAtCaret
 * and SelectAll callbacks aimed at that memo. The variable items and Select All go to the state's
 * Click; Cut, Copy and Paste act on the memo directly.
 */
#include "app/ui/MainSMSMenu.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "core/state/SMSMenu.h"

namespace quillo {
namespace {

void AddEditAction(QMenu& menu, const TMenuItemState& item, QKeySequence keys, auto&& slot) {
  QAction* action = menu.addAction(Q(item.Caption));
  action->setObjectName(Q(item.Name));
  action->setShortcut(keys);
  QObject::connect(action, &QAction::triggered, &menu, slot);
}

void PopUp(QPlainTextEdit* memo, TSMSMenuState& state, const QPoint& at) {
  state.PopupComponent = memo->objectName().toStdString();
  // A QPointer turns null once the memo is destroyed, so the callbacks kept in the state then do
  // nothing instead of touching it.
  QPointer<QPlainTextEdit> target(memo);
  state.PasteAtCaret = [target] {
    if (target) target->paste();
  };
  state.SelectAll = [target] {
    if (target) target->selectAll();
  };
  // A stack menu run with exec blocks until it is dismissed and is destroyed on return. The &item
  // and &state captures are therefore used only while they are in scope.
  QMenu menu(memo);
  menu.setObjectName("SMSMBPop");
  QMenu* variables = menu.addMenu(Q(state.N1.Caption));
  variables->setObjectName(Q(state.N1.Name));
  for (const TMenuItemState& item : state.N1.Items) {
    QAction* action = variables->addAction(Q(item.Caption));
    action->setObjectName(Q(item.Name));
    QObject::connect(action, &QAction::triggered, &menu, Guarded([&item] { item.Click(); }));
  }
  menu.addSeparator();
  AddEditAction(menu, state.N9, QKeySequence::Cut, [target] { if (target) target->cut(); });
  AddEditAction(menu, state.N10, QKeySequence::Copy, [target] { if (target) target->copy(); });
  AddEditAction(menu, state.N11, QKeySequence::Paste, [target] { if (target) target->paste(); });
  AddEditAction(menu, state.N12, QKeySequence::SelectAll, Guarded([&state] { state.N12.Click(); }));
  menu.exec(memo->mapToGlobal(at));
}

}  // namespace

void InstallSMSMenu(QWidget& window, TSMSMenuState& menu) {
  for (const char* name : {"HFMBMemo", "FHMBMemo"}) {
    auto* memo = window.findChild<QPlainTextEdit*>(name);
    // A window without that memo is skipped.
    if (!memo) continue;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(memo, &QWidget::customContextMenuRequested, memo,
                     [memo, &menu](const QPoint& at) { PopUp(memo, menu, at); });
  }
}

}  // namespace quillo
