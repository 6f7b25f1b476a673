// The order list's printing controls: the two print popups at their
// buttons, the statistics menu at its arrow, the print keys of the window's
// key preview and the two labels that print the ticked orders.
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/ui/Sear.h"
#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/state/MainFormState.h"

namespace quillo {
namespace {

// Runs a handler when the watched widget is clicked (released inside).
class TClickFilter : public QObject {
 public:
  // Parented to the watched widget, so the filter is deleted along with it.
  TClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) RunGuarded(click_);
    // Returns the base result, so the widget still gets its own release event.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> click_;
};

}  // namespace

// Builds the two print popups into menus_, where OnPopupAtButton finds them by name; it finds
// PrintBtn, the labels, PrintMenuButton and PopupMenu1 by name too, so BuildWidgets must run
// before it.
void TSearForm::WirePrinting() {
  BuildMenu("OnePrintPop", state_.OnePrintPop);
  BuildMenu("PLPrintPop", state_.PLPrintPop);
  if (auto* print = findChild<QPushButton*>("PrintBtn"))
    print->setToolTip(QString::fromUtf8("只打印当前记录的快递单，快递为主界面所选择的快递单"));
  // An unknown menu name or button name makes the callback do nothing.
  state_.OnPopupAtButton = [this](const std::string& menu, const std::string& button) {
    QMenu* popup = Menu(menu);
    auto* anchor = findChild<QWidget*>(Q(button));
    // At the button's right edge, level with its top.
    if (popup && anchor) popup->popup(anchor->mapToGlobal(QPoint(anchor->width(), 0)));
  };

  // printMenu_ is owned by the window and reused; its contents are rebuilt before each show.
  printMenu_ = new QMenu(this);
  printMenu_->setObjectName("PrintMenu");
  // Rebuilt at each show, so it lists the main form's print menu as it is at that moment; it opens
  // at the arrow's top-left corner.
  state_.OnShowPrintMenu = [this] {
    RebuildPrintMenu();
    auto* arrow = findChild<QToolButton*>("PrintMenuButton");
    printMenu_->popup(arrow->mapToGlobal(QPoint(0, 0)));
  };

  // name points to a string literal, so the lambda can keep the pointer and pass it to
  // state_.Click later.
  for (const char* name : {"Label15", "Label16"}) {
    auto* label = findChild<QLabel*>(name);
    if (!label) continue;
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet("color: blue; text-decoration: underline;");
    label->installEventFilter(new TClickFilter(label, [this, name] { state_.Click(name); }));
  }

  // The YTO withdraw item shows for a YTO e-waybill order only.
  if (QMenu* grid = Menu("PopupMenu1")) {
    // This slot is connected after BuildMenu's own refresh, so Qt runs it second; the second
    // RefreshMenus picks up the visibility PopupMenu1Popup sets.
    connect(grid, &QMenu::aboutToShow, this, [this] {
      RunGuarded([this] { state_.PopupMenu1Popup(); });
      RefreshMenus();
    });
  }

  struct Key {
    QKeyCombination keys;
    int vk;
    int shift;
  };
  // F1 and F2, each alone or with Ctrl, go to FormKeyDown as a key code plus a shift state: 0
  // alone, kCtrlKey with Ctrl.
  const Key keys[] = {{Qt::Key_F1, kVKF1, 0},
                      {Qt::Key_F2, kVKF2, 0},
                      {Qt::CTRL | Qt::Key_F1, kVKF1, kCtrlKey},
                      {Qt::CTRL | Qt::Key_F2, kVKF2, kCtrlKey}};
  for (const Key& k : keys) {
    auto* shortcut = new QShortcut(QKeySequence(k.keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    // vk and shift are copied into the lambda, so the loop's Key can go out of scope.
    connect(shortcut, &QShortcut::activated, this,
            [this, vk = k.vk, shift = k.shift] { RunGuarded([&] { state_.FormKeyDown(vk, shift); }); });
  }
}

// Clears only the two callbacks WirePrinting set that capture this window.
void TSearForm::UnwirePrinting() {
  state_.OnPopupAtButton = nullptr;
  state_.OnShowPrintMenu = nullptr;
}

void TSearForm::RebuildPrintMenu() {
  printMenu_->clear();
  TPrintMenuState& menu = state_.DataModule().MainForm().PrintMenu;
  // Nview and Nedit each become a submenu named as the group, and Nsetup a plain action after
  // them.
  for (TMenuItemState* group : {&menu.Nview, &menu.Nedit}) {
    QMenu* sub = printMenu_->addMenu(Q(group->Caption));
    sub->setObjectName(Q(group->Name));
    for (const TMenuItemState& item : group->Items) {
      QAction* action = sub->addAction(Q(item.Caption));
      // The lambda holds a reference to the item in the main form's print menu state, so that item
      // list must stay unchanged between a rebuild and a click.
      connect(action, &QAction::triggered, this, [&item] { RunGuarded([&item] { item.Click(); }); });
    }
  }
  QAction* setup = printMenu_->addAction(Q(menu.Nsetup.Caption));
  setup->setObjectName(Q(menu.Nsetup.Name));
  connect(setup, &QAction::triggered, this, [&menu] { RunGuarded([&menu] { menu.Nsetup.Click(); }); });
}

}  // namespace quillo
