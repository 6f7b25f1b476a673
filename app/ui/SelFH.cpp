/*
 * Builds the batch-shipping dialog around its state object. The constructor sets up the designer
 * controls, applies tool tips from the state's hints, sets input limits and the grid's popup menu,
 * and then hosts a web browser that the state drives. The state reaches back into the view through
 * SetBrowser, OnShowBrowser and OnFocus. All three are set in the constructor and cleared in the
 * destructor, so the state keeps no pointer into a destroyed dialog. The event filter turns a
 * header double click and Enter in SKDDHEdit into state calls, and reject runs the state's
 * CloseQuery before the dialog closes.
 */
#include "app/ui/SelFH.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "app/ports/QtWebBrowser.h"
#include "core/datamodule/DataM.h"
#include "integration/browser/SelFHForm.h"
#include "ui_SelFH.h"

namespace quillo {

TSelFHForm::TSelFHForm(TSelFHFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::SelFHForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  resize(1100, 700);
  // Hints pairs control object names with tip texts; a name with no matching child is skipped.
  for (const auto& [name, hint] : form_.Hints)
    if (auto* w = findChild<QWidget*>(Q(name))) w->setToolTip(Q(hint));
  // CSEdit accepts whole numbers from 1 to 10, and WaitIntEdit from 2 to 10.
  ui_->CSEdit->setValidator(new QIntValidator(1, 10, ui_->CSEdit));
  ui_->WaitIntEdit->setValidator(new QIntValidator(2, 10, ui_->WaitIntEdit));
  ui_->SKDDHEdit->setMaxLength(TSelFHFormState::kSKDDHMaxLength);
  ui_->SKDDHEdit->installEventFilter(this);
  ui_->HeaderLabel->installEventFilter(this);
  BuildMenu();

  // The hidden browser of the consign pages, shown only on the header's double click.
  auto* host = new QVBoxLayout(ui_->BrowserHost);
  host->setContentsMargins(0, 0, 0, 0);
  // The browser's view is parented to BrowserHost, so Qt deletes it with the dialog; the state
  // only gets the raw pointer, which the destructor takes back.
  browser_ = new TQtWebBrowser(QuilloWebProfile(form_.DataModule().Program().ExePath), ui_->BrowserHost);
  browser_->View()->setObjectName(QStringLiteral("FHTempWeb"));
  host->addWidget(browser_->View());
  ui_->GridPages->setCurrentWidget(ui_->DBGridEh1);
  form_.SetBrowser(browser_);
  form_.OnShowBrowser = [this](bool shown) {
    // The cast gives both arms of the conditional the same pointer type.
    ui_->GridPages->setCurrentWidget(shown ? ui_->BrowserHost : static_cast<QWidget*>(ui_->DBGridEh1));
  };
  form_.OnFocus = [this](const std::string& control) {
    if (auto* w = findChild<QWidget*>(Q(control))) w->setFocus();
  };
}

TSelFHForm::~TSelFHForm() {
  form_.SetBrowser(nullptr);
  form_.OnShowBrowser = nullptr;
  form_.OnFocus = nullptr;
}

void TSelFHForm::BuildMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("PopupMenu1");
  QMenu* held = nullptr;
  // An item with a non-empty Parent goes into one submenu, created on the first such item and
  // titled with that item's Parent. Later items with a different Parent still land in that same
  // submenu.
  for (TMenuItemState& item : form_.PopupMenu1) {
    QMenu* into = menu;
    if (!item.Parent.empty()) {
      if (!held) held = menu->addMenu(Q(item.Parent));
      into = held;
    }
    QAction* action = into->addAction(Q(item.Caption));
    action->setObjectName(Q(item.Name));
    if (!item.ShortCut.empty()) {
      action->setShortcut(QKeySequence(Q(item.ShortCut)));
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // Adding the action to the grid makes its shortcut work while the grid or its children have
      // focus.
      ui_->DBGridEh1->addAction(action);
    }
    // The click lambda keeps a pointer into PopupMenu1, so its items must stay in place for as
    // long as the menu lives.
    TMenuItemState* raw = &item;
    connect(action, &QAction::triggered, this, [raw] { RunGuarded([raw] { raw->Click(); }); });
  }
  ui_->DBGridEh1->SetPopupMenu(menu);
}

bool TSelFHForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->HeaderLabel && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { form_.HeaderDblClick(); });
    // Returning true consumes the double click; other SKDDHEdit keys fall through to the base
    // filter.
    return true;
  }
  if (watched == ui_->SKDDHEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([this] { form_.SKDDHEditEnter(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSelFHForm::reject() {
  // A run in progress stops first; it ends at its next wait.
  RunGuarded([this] { form_.CloseQuery(); });
  // QDialog's close button also ends up here, so every way of closing passes through CloseQuery.
  QDialog::reject();
}

}  // namespace quillo
