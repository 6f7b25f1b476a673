#pragma once
// The order list window TSearForm: the view of TSearFormState. The binder
// binds the state's controls by objectName; the menus (SDPopup, PopupMenu1,
// PopupMenu2, their actions named as the items), the status tab row ZTTab
// and the Shift+drag ticking over the order grid are bound here.
#include <QDialog>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

class QMenu;
class QTabBar;
class QAction;

namespace quillo {

class TDBGridEh;
class TSearFormState;
struct TMenuItemState;

class TSearForm : public QDialog {
 public:
  TSearForm(TSearFormState& state, QWidget* parent = nullptr);
  ~TSearForm() override;

  TDBGridEh* OrderGrid() const { return grid1_; }
  TDBGridEh* LineGrid() const { return grid2_; }
  QTabBar* TabBar() const { return tabs_; }
  QMenu* Menu(const std::string& name) const;
  // The main window's statistics menu as the list shows it (SearPrint.cpp).
  QMenu* PrintMenu() const { return printMenu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  QMenu* BuildMenu(const char* name, std::vector<TMenuItemState>& items);
  // The menus' check marks and visibility from the state.
  void RefreshMenus();
  void RefreshTabs();
  // The printing controls (SearPrint.cpp).
  void WirePrinting();
  void UnwirePrinting();
  void RebuildPrintMenu();

  TSearFormState& state_;
  TDBGridEh* grid1_ = nullptr;
  TDBGridEh* grid2_ = nullptr;
  QTabBar* tabs_ = nullptr;
  std::map<std::string, QMenu*> menus_;
  std::map<QAction*, TMenuItemState*> actions_;
  bool dragging_ = false;
  QMenu* printMenu_ = nullptr;
};

}  // namespace quillo
