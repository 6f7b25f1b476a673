/*
 * Builds the order list window over TSearFormState: a filter panel, the print choices, a status
 * tab bar with a colour legend, the order and line grids in a splitter, and the bottom buttons,
 * each named after its control in the state. Menus are built from the state's item lists; each
 * action calls its item's Click and then re-reads check marks and visibility. The state drives the
 * view back through callbacks it holds (grid update begin and end, the scan popup, import). The
 * event filter turns clicks on the courier label and Shift+left drags over the order grid into
 * state calls.
 */
#include "app/ui/Sear.h"

#include "integration/import/DataInOpen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "core/orderlist/SearFormState.h"

namespace quillo {
namespace {

// Splits a TColor into red, green and blue with RedOf, GreenOf and BlueOf, and returns a
// stylesheet that fills a legend shape with that colour inside a grey border.
QString ColourStyle(TColor c) {
  return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
      .arg(RedOf(c))
      .arg(GreenOf(c))
      .arg(BlueOf(c));
}

// Creates a widget owned by parent and sets its objectName, the name by which the window's
// controls are looked up.
template <class W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

QPushButton* Button(QWidget* parent, const char* name) { return Named<QPushButton>(parent, name); }

QLabel* Caption(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

TSearForm::TSearForm(TSearFormState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("SearForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  // BuildWidgets must run first, because the grid callbacks below dereference grid1_, which it
  // creates.
  BuildWidgets();
  resize(1100, 680);
  state_.OnBeginGridUpdate = [this] { grid1_->BeginUpdate(); };
  state_.OnEndGridUpdate = [this] { grid1_->EndUpdate(); };
  // "导入数据": the import window over the list's data module.
  if (!state_.ShowImport) state_.ShowImport = [this] { ShowDataInForm(state_.DataModule()); };
  // WirePrinting looks up widgets and the PopupMenu1 menu by name, so it depends on BuildWidgets
  // having made them.
  WirePrinting();
}

// Clears the callbacks that capture this window, so that a state outliving it does not call into a
// destroyed form.
TSearForm::~TSearForm() {
  state_.OnBeginGridUpdate = nullptr;
  state_.OnEndGridUpdate = nullptr;
  state_.OnPopupScanPop = nullptr;
  UnwirePrinting();
}

// menus_ is filled by BuildMenu; a name never built gives nullptr.
QMenu* TSearForm::Menu(const std::string& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void TSearForm::BuildWidgets() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  root->setSpacing(3);

  // Filter panel.
  auto* panel = Named<QFrame>(this, "Panel2");
  panel->setFrameShape(QFrame::StyledPanel);
  // Three rows, each as long as it needs: the window fits a 1280-pixel screen.
  auto* filters = new QVBoxLayout(panel);
  filters->setContentsMargins(4, 4, 4, 4);
  filters->setSpacing(3);
  // rows[0] holds the date span and the courier, rows[1] the text filters, and rows[2] further
  // filters followed by the search buttons.
  QHBoxLayout* rows[3];
  for (QHBoxLayout*& row : rows) {
    row = new QHBoxLayout;
    filters->addLayout(row);
  }
  auto* sdBtn = Button(panel, "SDBtn");
  auto* sDate = Named<QDateTimeEdit>(panel, "SDate");
  auto* eDate = Named<QDateTimeEdit>(panel, "EDate");
  // Both dates show the day only and open a calendar when edited.
  for (QDateTimeEdit* d : {sDate, eDate}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
  }
  auto* label4 = Named<QLabel>(panel, "Label4");
  // Label4 is styled as a link; its click reaches the state through eventFilter, not through a
  // signal.
  label4->setCursor(Qt::PointingHandCursor);
  label4->setStyleSheet("color: blue; text-decoration: underline;");
  rows[0]->addWidget(sdBtn);
  rows[0]->addWidget(Caption(panel, "从"));
  rows[0]->addWidget(sDate);
  rows[0]->addWidget(Caption(panel, "至"));
  rows[0]->addWidget(eDate);
  rows[0]->addWidget(Named<QComboBox>(panel, "OrderComBox"));
  rows[0]->addWidget(label4);
  rows[0]->addWidget(Named<QComboBox>(panel, "KDGSBox"));
  rows[1]->addWidget(Caption(panel, "快递单号"));
  rows[1]->addWidget(Named<QLineEdit>(panel, "KDDHEdit"));
  rows[1]->addWidget(Caption(panel, "姓名/昵称"));
  rows[1]->addWidget(Named<QLineEdit>(panel, "NameEdit"));
  rows[1]->addWidget(Caption(panel, "电话/地址"));
  rows[1]->addWidget(Named<QLineEdit>(panel, "PhoneEdit"));
  rows[1]->addWidget(Caption(panel, "订单号/来源"));
  rows[1]->addWidget(Named<QLineEdit>(panel, "OrderIDEdit"));
  rows[2]->addWidget(Caption(panel, "留言/备注"));
  rows[2]->addWidget(Named<QLineEdit>(panel, "MemoEdit"));
  rows[2]->addWidget(Caption(panel, "客服"));
  rows[2]->addWidget(Named<QLineEdit>(panel, "KFEdit"));
  rows[2]->addWidget(Caption(panel, "小旗"));
  rows[2]->addWidget(Named<QComboBox>(panel, "BZColorEdit"));
  rows[2]->addWidget(Caption(panel, "网店用户"));
  rows[2]->addWidget(Named<QComboBox>(panel, "WEBUSERBox"));
  auto* searchRow = new QHBoxLayout;
  auto* searButton = Button(panel, "SearButton");
  // As the default button, SearButton is pressed by an Enter anywhere in the dialog that no other
  // widget consumes.
  searButton->setDefault(true);
  searchRow->addWidget(searButton);
  auto* subBtn = Named<QToolButton>(panel, "SearSubBtn");
  subBtn->setArrowType(Qt::DownArrow);
  subBtn->setToolTip(QString::fromUtf8("根据订单明细查询所有订单(按F3快捷键查询)"));
  searchRow->addWidget(subBtn);
  searchRow->addWidget(Button(panel, "WhereBtn"));
  searchRow->addWidget(Button(panel, "MoreSearBtn"));
  searchRow->addWidget(Button(panel, "SMBtn"));
  rows[2]->addLayout(searchRow);
  // Each row ends with a stretch, so its controls keep their natural width and pack to the left.
  for (QHBoxLayout* row : rows) row->addStretch(1);
  // findChildren searches the whole panel recursively, so every QLineEdit under it gets at least
  // 90 pixels.
  for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) edit->setMinimumWidth(90);
  root->addWidget(panel);

  // Print choices.
  auto* printRow = new QHBoxLayout;
  printRow->addWidget(Named<QLabel>(this, "Label16"));
  printRow->addWidget(Named<QComboBox>(this, "RepBox"), 1);
  printRow->addWidget(Named<QLabel>(this, "Label15"));
  printRow->addWidget(Named<QComboBox>(this, "FHDRepBox"), 1);
  printRow->addWidget(Caption(this, "发货人"));
  printRow->addWidget(Named<QComboBox>(this, "PostNameBox"), 1);
  printRow->addWidget(Button(this, "PrintBtn"));
  printRow->addWidget(Button(this, "PrintAllBtn"));
  printRow->addWidget(Button(this, "PrintButton"));
  auto* printMenu = Named<QToolButton>(this, "PrintMenuButton");
  printMenu->setArrowType(Qt::DownArrow);
  printRow->addWidget(printMenu);
  root->addLayout(printRow);

  // Status tabs and the colour legend.
  auto* tabRow = new QHBoxLayout;
  tabs_ = Named<QTabBar>(this, "ZTTab");
  tabs_->setExpanding(false);
  // Every status tab stays in sight (已配货订单 too); the legend makes way.
  tabs_->setUsesScrollButtons(false);
  // A Minimum horizontal policy keeps the bar from shrinking below its size hint, so the legend
  // gives way instead.
  tabs_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Filled before currentChanged is connected; RefreshTabs also blocks signals, so loading the
  // state's tabs never calls ChooseTab.
  RefreshTabs();
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // A change to the index the state already holds is ignored, so the state's own tab choice does
    // not come back to it as a new click.
    if (index != state_.ZTTab.TabIndex) RunGuarded([&] { state_.ZTTab.ChooseTab(index); });
  });
  tabRow->addWidget(tabs_);
  tabRow->addStretch(1);
  struct Legend {
    const char* shape;
    const char* label;
    TColor colour;
    const char* hint;
  };
  const Legend legends[] = {
      {"HeldShape", "HeldLegend", kHeldColor, "紫色：人为设置的某个订单处于囤货状态，表示该订单暂时不发货"},
      {"AddressShape", "AddressLegend", clRed,
       "红色：相同买家ID，含有不同收货地址的订单；请与买家确认，如果需要合并请点击[合并订单]按钮"},
      {"PaidShape", "PaidLegend", clLime,
       "绿色：相同买家ID，有部份订单已付款，仍有部份订单未付款；请与买家联系，如果付款后或关闭交易后，请重新采订数据以"
       "更新状态"},
      {"UnpaidShape", "UnpaidLegend", clYellow,
       "黄色：该买家尚未付款；请与买家确认，如果付款后或关闭交易后请重新采集订单"},
  };
  // The legend in two lines of two, so that it fits beside all eight tabs.
  auto* legend = new QGridLayout;
  legend->setContentsMargins(0, 0, 0, 0);
  legend->setVerticalSpacing(0);
  int item = 0;
  for (const Legend& l : legends) {
    auto* shape = Named<QFrame>(this, l.shape);
    shape->setFixedSize(12, 12);
    shape->setStyleSheet(ColourStyle(l.colour));
    auto* label = Named<QLabel>(this, l.label);
    label->setToolTip(QString::fromUtf8(l.hint));
    // Items fill the grid column-wise, two per column pair: item 0 at row 0, columns 0–1; item 1
    // at row 1, columns 0–1; item 2 at row 0, columns 2–3; item 3 at row 1, columns 2–3.
    legend->addWidget(shape, item % 2, (item / 2) * 2);
    legend->addWidget(label, item % 2, (item / 2) * 2 + 1);
    ++item;
  }
  tabRow->addLayout(legend);
  root->addLayout(tabRow);

  // The grids, the lines in a resizable bottom panel.
  auto* split = new QSplitter(Qt::Vertical, this);
  // The order grid fills the top of the splitter; the lines grid with its title bar makes the
  // bottom panel.
  grid1_ = Named<TDBGridEh>(split, "DBGridEh1");
  auto* bottom = Named<QFrame>(split, "MXPanel");
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  auto* mxTitle = Named<QLabel>(bottom, "MXPanelTitle");
  mxTitle->setStyleSheet("background-color: rgb(212,208,200); padding: 2px;");
  bottomLayout->addWidget(mxTitle);
  grid2_ = Named<TDBGridEh>(bottom, "DBGridEh2");
  bottomLayout->addWidget(grid2_);
  // Extra height is split three to one between the order grid and the lines panel.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  root->addWidget(split, 1);

  // Bottom buttons.
  auto* buttons = new QHBoxLayout;
  for (const char* name : {"CkyBtn", "CknBtn", "ScanBtn", "DelAllBtn", "HBBtn", "HBTJBtn", "InDataBtn", "WebCJBtn",
                           "KDDGetBtn", "KDDSetBtn"})
    buttons->addWidget(Button(this, name));
  buttons->addStretch(1);
  buttons->addWidget(Button(this, "OKBtn"));
  buttons->addWidget(Button(this, "CloseBtn"));
  root->addLayout(buttons);
  // These buttons were created just above, so findChild finds them.
  findChild<QPushButton*>("CkyBtn")->setToolTip(QString::fromUtf8("全部选择"));
  findChild<QPushButton*>("CknBtn")->setToolTip(QString::fromUtf8("全部清除"));

  // Menus.
  QMenu* span = BuildMenu("SDPopup", state_.SDPopup);
  // exec opens the span menu modally, at the button's lower-left corner.
  connect(sdBtn, &QPushButton::clicked, this, [span, sdBtn] { span->exec(sdBtn->mapToGlobal(QPoint(0, sdBtn->height()))); });
  // Each grid shows its own state-built menu as its popup.
  grid1_->SetPopupMenu(BuildMenu("PopupMenu1", state_.PopupMenu1));
  grid2_->SetPopupMenu(BuildMenu("PopupMenu2", state_.PopupMenu2));
  // The scan button's popup opens at the button's right edge, level with its top.
  QMenu* scanPop = BuildMenu("ScanPop", state_.ScanPop);
  // ScanBtn is looked up at each popup, and the menu opens at its top-right corner; the destructor
  // clears this callback.
  state_.OnPopupScanPop = [this, scanPop] {
    auto* button = findChild<QPushButton*>("ScanBtn");
    scanPop->popup(button->mapToGlobal(QPoint(button->width(), 0)));
  };

  // The window's key preview: F3 runs the detail search wherever the focus is.
  auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
  // WindowShortcut makes F3 fire whichever child widget in this window has the focus.
  f3->setContext(Qt::WindowShortcut);
  connect(f3, &QShortcut::activated, this, [this] { RunGuarded([this] { state_.FormKeyDown(kVKF3); }); });

  // A click on the courier label opens the courier table.
  label4->installEventFilter(this);
  // Shift+drag ticks the rows passed, over the grid and its frozen columns.
  grid1_->viewport()->installEventFilter(this);
  // The frozen columns have their own view, so it gets the filter too, but only when the grid
  // returns one.
  if (QTableView* frozen = grid1_->FrozenView()) frozen->viewport()->installEventFilter(this);
}

// Builds a QMenu from the state's items in their order. An item with a Parent goes into a submenu
// of that name, created on first use and then reused, so items sharing a parent collect in one
// submenu where the first of them appears. A Caption of "-" gives a separator. actions_ keeps a
// pointer to each item, so the vector must not be resized while the menu lives.
QMenu* TSearForm::BuildMenu(const char* name, std::vector<TMenuItemState>& items) {
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  std::map<std::string, QMenu*> subs;
  for (TMenuItemState& item : items) {
    QMenu* into = menu;
    if (!item.Parent.empty()) {
      QMenu*& sub = subs[item.Parent];
      if (!sub) sub = menu->addMenu(Q(item.Parent));
      into = sub;
    }
    QAction* action = item.Caption == "-" ? into->addSeparator() : into->addAction(Q(item.Caption));
    action->setObjectName(Q(item.Name));
    // Radio items and the two named toggle items are checkable; their marks come from the state in
    // RefreshMenus.
    action->setCheckable(item.RadioItem || item.Name == "EditItem" || item.Name == "AutoGridItem");
    // The shortcut is parsed from the item's text form by QKeySequence.
    if (!item.ShortCut.empty()) action->setShortcut(QKeySequence(Q(item.ShortCut)));
    TMenuItemState* raw = &item;
    actions_[action] = raw;
    // After the item's Click, RefreshMenus re-reads every mark and visibility, since one click can
    // change other items.
    connect(action, &QAction::triggered, this, [this, raw] {
      RunGuarded([raw] { raw->Click(); });
      RefreshMenus();
    });
  }
  // Refreshing before each show keeps the menu in step with state changes made elsewhere.
  connect(menu, &QMenu::aboutToShow, this, [this] { RefreshMenus(); });
  // menus_ is keyed by name, so a second build under the same name replaces the first in the
  // lookup.
  menus_[name] = menu;
  return menu;
}

// Walks the actions of every menu built so far and copies each item's Checked and Visible flags
// onto its action.
void TSearForm::RefreshMenus() {
  for (auto& [action, item] : actions_) {
    action->setChecked(item->Checked);
    action->setVisible(item->Visible);
  }
}

// Rebuilds the bar from the state's tab list and selects TabIndex; the blocker keeps the
// currentChanged signals from the removes and adds away from ChooseTab.
void TSearForm::RefreshTabs() {
  QSignalBlocker quiet(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const std::string& tab : state_.ZTTab.Tabs) tabs_->addTab(Q(tab));
  tabs_->setCurrentIndex(state_.ZTTab.TabIndex);
}

bool TSearForm::eventFilter(QObject* watched, QEvent* event) {
  // For Label4 the state is told on release, and the base filter's result is returned, so the
  // label still handles the event itself.
  if (watched == findChild<QLabel*>("Label4")) {
    if (event->type() == QEvent::MouseButtonRelease) RunGuarded([this] { state_.Label4Click(); });
    return QDialog::eventFilter(watched, event);
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The filter sits on viewports; each viewport's parent is its table view, while for any other
    // watched widget qobject_cast gives null.
    auto* view = qobject_cast<QTableView*>(static_cast<QWidget*>(watched)->parentWidget());
    // The modifiers and buttons must be exactly Shift and the left button; any other key or button
    // held along with them gives an ordinary click.
    if (view && mouse->modifiers() == Qt::ShiftModifier && mouse->buttons() == Qt::LeftButton) {
      // rowAt returns -1 below the last row, and such positions are skipped.
      const int row = view->rowAt(int(mouse->position().y()));
      if (row >= 0) {
        dragging_ = true;
        // The state counts rows from 1, so view row 0 is passed as 1; each press and move is
        // reported, often the same row more than once.
        RunGuarded([&] { state_.DragOverRow(row + 1); });
        return true;  // the rows are ticked, not selected as a range
      }
    }
  } else if (type == QEvent::MouseButtonRelease && dragging_) {
    dragging_ = false;
    state_.DragEnd();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
