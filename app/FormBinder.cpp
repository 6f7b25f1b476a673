/*
 * Binds each named control of a form state to the single widget of the same object name under a
 * root widget, and keeps the two in step in both directions. For each bound control, the
 * constructor wires the widget's user signals to the state's setters (ConnectUser). It then pushes
 * the current state into the widget (Show) and observes the control so later state changes reach
 * the widget. The updating flag keeps widget signals raised by Show from flowing back into the
 * state. CheckWidgets lists the controls the constructor would skip.
 */
#include "app/FormBinder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QProgressBar>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DBNavPlusWidget.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/controls/ListViewState.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

// Owns one control-to-widget link. QPointer turns Show into a no-op once the widget is destroyed.
// The destructor removes the observer and the Qt connections, so neither can call into a freed
// binding.
struct TFormBinder::TBinding {
  TBinding(TFormState& f, TControlState& c, QWidget* w) : form(f), control(c), widget(w) {}
  TFormState& form;
  TControlState& control;
  QPointer<QWidget> widget;
  // The id returned by Observe, kept for Unobserve.
  int observer = 0;
  bool updating = false;  // the binder itself writes the widget
  std::vector<QMetaObject::Connection> connections;

  ~TBinding() {
    control.Unobserve(observer);
    for (const auto& c : connections) QObject::disconnect(c);
  }
};

namespace {

using TBinding = TFormBinder::TBinding;

// Gives the wording used only in CheckWidgets' messages. Values outside the switch fall back to "a
// control".
const char* KindName(TControlKind kind) {
  switch (kind) {
    case TControlKind::Edit: return "an edit";
    case TControlKind::Memo: return "a memo";
    case TControlKind::ComboBox: return "a list";
    case TControlKind::CheckBox: return "a check box";
    case TControlKind::RadioButton: return "a radio button";
    case TControlKind::DateTimePicker: return "a date picker";
    case TControlKind::Label: return "a label";
    case TControlKind::Button: return "a button";
    case TControlKind::DBGrid: return "a grid";
    case TControlKind::Notebook: return "a notebook";
    case TControlKind::DBNavigator: return "a navigator";
    case TControlKind::ListView: return "a list view";
    case TControlKind::ProgressBar: return "a progress bar";
  }
  return "a control";
}

bool Matches(TControlKind kind, QWidget* w) {
  switch (kind) {
    case TControlKind::Edit: return qobject_cast<QLineEdit*>(w);
    case TControlKind::Memo: return qobject_cast<QPlainTextEdit*>(w);
    case TControlKind::ComboBox: return qobject_cast<QComboBox*>(w);
    case TControlKind::CheckBox: return qobject_cast<QCheckBox*>(w);
    case TControlKind::RadioButton: return qobject_cast<QRadioButton*>(w);
    case TControlKind::DateTimePicker: return qobject_cast<QDateTimeEdit*>(w);
    case TControlKind::Label: return qobject_cast<QLabel*>(w);
    case TControlKind::Button:
      // Check boxes and radio buttons are also QAbstractButtons, so they are excluded from the
      // plain button kind.
      return qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w);
    case TControlKind::DBGrid: return qobject_cast<TDBGridEh*>(w);
    case TControlKind::Notebook: return qobject_cast<QStackedWidget*>(w) || qobject_cast<QTabWidget*>(w);
    case TControlKind::DBNavigator: return qobject_cast<TDBNavPlusWidget*>(w);
    case TControlKind::ListView: return qobject_cast<QTableWidget*>(w);
    case TControlKind::ProgressBar: return qobject_cast<QProgressBar*>(w);
  }
  return false;
}

QList<QWidget*> WidgetsNamed(const QWidget& root, const std::string& name) {
  // findChildren searches all descendants by object name, so it can return none, one or several
  // widgets.
  return root.findChildren<QWidget*>(Q(name));
}

// Memos keep CR LF line breaks; the widget has LF.
QString MemoToWidget(const std::string& text) {
  QString t = Q(text);
  // CR LF is replaced first and a lone CR after it, so "a\r\nb\rc" becomes "a\nb\nc". In the other
  // order, CR LF would become two breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  return t;
}
std::string MemoFromWidget(const QString& text) {
  QString t = text;
  // Every LF becomes CR LF, so the widget text "a\nb" is stored as "a\r\nb".
  t.replace(QChar('\n'), QStringLiteral("\r\n"));
  return S(t);
}

QString WidgetCaption(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

void ShowCaption(TControlState& c, QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Q(c.Caption()));
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(c.Caption()));
}

// Replaces the whole list. Show reapplies the value afterwards, since clearing loses the current
// index.
void ShowItems(TComboBoxState& state, QComboBox* box) {
  QStringList items;
  for (const std::string& item : state.Items()) items << Q(item);
  box->clear();
  box->addItems(items);
}

// A list view in report style: a table whose first column holds the check box.
void SetUpListView(TListViewState& state, QTableWidget* table) {
  // Report-style layout: one column per state column, with its caption and width. Cells cannot be
  // edited, so only check boxes and selection come back from the user.
  table->setColumnCount(int(state.Columns.size()));
  QStringList titles;
  for (const TListColumn& column : state.Columns) titles << Q(column.Caption);
  table->setHorizontalHeaderLabels(titles);
  for (int i = 0; i < int(state.Columns.size()); ++i) table->setColumnWidth(i, state.Columns[i].Width);
  table->horizontalHeader()->setHighlightSections(false);
  table->verticalHeader()->hide();
  table->setShowGrid(state.GridLines);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(state.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ShowListItems(TListViewState& state, QTableWidget* table) {
  // The row count changes only when it differs from the state's count.
  if (table->rowCount() != state.Count()) table->setRowCount(state.Count());
  for (int row = 0; row < state.Count(); ++row) {
    const TListItem& item = state.Items()[row];
    for (int col = 0; col < table->columnCount(); ++col) {
      // Column 0 shows the item's caption and column c shows SubItem(row, c - 1). With three
      // columns, column 2 shows sub-item 1.
      const QString text = Q(col == 0 ? item.Caption : state.SubItem(row, col - 1));
      QTableWidgetItem* cell = table->item(row, col);
      if (!cell) {
        // A cell is created only when missing; its flags, including the check box when Checkboxes
        // is set, are given at creation.
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                       (col == 0 && state.Checkboxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        table->setItem(row, col, cell);
      }
      // Text is set only when it differs, which avoids needless itemChanged signals.
      if (cell->text() != text) cell->setText(text);
      // setCheckState raises itemChanged, but Show has set updating, so FromUser ignores it.
      if (col == 0 && state.Checkboxes) cell->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
    }
  }
}

// Chooses the branch by the state's dynamic type. The static_casts rely on Matches having checked
// the widget's class at binding time. Most branches compare before they set, so unchanged values
// raise no signals and keep the cursor where it is.
void ShowValue(TControlState& c, QWidget* w) {
  if (auto* edit = dynamic_cast<TEditState*>(&c)) {
    auto* line = static_cast<QLineEdit*>(w);
    if (line->text() != Q(edit->Text())) line->setText(Q(edit->Text()));
  } else if (auto* book = dynamic_cast<TNotebookState*>(&c)) {
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) stack->setCurrentIndex(book->PageIndex());
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) tabs->setCurrentIndex(book->PageIndex());
  } else if (auto* memo = dynamic_cast<TMemoState*>(&c)) {
    auto* text = static_cast<QPlainTextEdit*>(w);
    const QString shown = MemoToWidget(memo->Text());
    if (text->toPlainText() != shown) text->setPlainText(shown);
  } else if (auto* list = dynamic_cast<TComboBoxState*>(&c)) {
    auto* box = static_cast<QComboBox*>(w);
    // The index goes first and the edit text after it, so an editable box shows the state's Text
    // even when it differs from the item.
    if (box->currentIndex() != list->ItemIndex()) box->setCurrentIndex(list->ItemIndex());
    if (box->isEditable() && box->currentText() != Q(list->Text())) box->setEditText(Q(list->Text()));
  } else if (auto* check = dynamic_cast<TCheckBoxState*>(&c)) {
    static_cast<QCheckBox*>(w)->setChecked(check->Checked());
  } else if (auto* radio = dynamic_cast<TRadioButtonState*>(&c)) {
    static_cast<QRadioButton*>(w)->setChecked(radio->Checked());
  } else if (auto* picker = dynamic_cast<TDateTimePickerState*>(&c)) {
    auto* edit = static_cast<QDateTimeEdit*>(w);
    const QDateTime value = ToQDateTime(picker->DateTime());
    if (edit->dateTime() != value) edit->setDateTime(value);
  } else if (auto* bar = dynamic_cast<TProgressBarState*>(&c)) {
    auto* progress = static_cast<QProgressBar*>(w);
    // The range is set before the value, so the value is not clamped by an old maximum.
    progress->setRange(0, bar->Max());
    progress->setValue(bar->Position());
  } else if (auto* view = dynamic_cast<TListViewState*>(&c)) {
    auto* table = static_cast<QTableWidget*>(w);
    // An index below zero clears the selection; otherwise the current row moves to the index.
    if (view->ItemIndex() < 0) table->clearSelection();
    else if (table->currentRow() != view->ItemIndex()) table->setCurrentCell(view->ItemIndex(), 0);
  }
}

void Show(TBinding& b, TStateChange what) {
  QWidget* w = b.widget;
  if (!w) return;
  // The flag is held for the whole update and cleared by ScopeExit even when something throws.
  b.updating = true;
  ScopeExit done([&b] { b.updating = false; });
  TControlState& c = b.control;
  switch (what) {
    case TStateChange::Enabled: w->setEnabled(c.Enabled()); break;
    case TStateChange::Visible: w->setHidden(!c.Visible()); break;
    case TStateChange::Caption: ShowCaption(c, w); break;
    case TStateChange::Items:
      if (auto* list = dynamic_cast<TComboBoxState*>(&c)) ShowItems(*list, static_cast<QComboBox*>(w));
      if (auto* view = dynamic_cast<TListViewState*>(&c)) ShowListItems(*view, static_cast<QTableWidget*>(w));
      // Items are followed by the value again, because replacing the items loses the current index
      // or selection.
      ShowValue(c, w);
      break;
    case TStateChange::Value: ShowValue(c, w); break;
    case TStateChange::Selection:
      // Selection only matters for line edits; it selects all their text.
      if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
      break;
    default: break;  // a grid's own changes: the grid widget follows them
  }
}

// The user changed the widget: runs through the guard; a click handler of
// the control's name runs after the state took the change.
template <class Change>
void FromUser(TBinding& b, Change change, bool click) {
  // Signals raised while the binder itself writes the widget are dropped, so state changes are not
  // echoed back into the state.
  if (b.updating) return;
  RunGuarded([&] {
    change();
    // The click handler runs after the change, so it sees the new state.
    if (click && b.form.HasOnClick(b.control.Name())) b.form.Click(b.control.Name());
  });
}

template <class Widget, class Signal, class Slot>
void Connect(TBinding& b, Widget* w, Signal signal, Slot slot) {
  // With the widget as context, the connection ends with the widget. The handle is kept for the
  // binding's destructor.
  b.connections.push_back(QObject::connect(w, signal, w, slot));
}

// The lambdas capture the binding by reference. It stays at one address inside its unique_ptr, and
// the connections are cut in its destructor.
void ConnectUser(TBinding& b) {
  QWidget* w = b.widget;
  TControlState& c = b.control;
  if (auto* edit = dynamic_cast<TEditState*>(&c)) {
    if (edit->PasswordChar) static_cast<QLineEdit*>(w)->setEchoMode(QLineEdit::Password);
    // textEdited fires only for user edits, not for setText from Show.
    Connect(b, static_cast<QLineEdit*>(w), &QLineEdit::textEdited,
            [&b, edit](const QString& text) { FromUser(b, [&] { edit->SetText(S(text)); }, false); });
  } else if (auto* memo = dynamic_cast<TMemoState*>(&c)) {
    auto* text = static_cast<QPlainTextEdit*>(w);
    Connect(b, text, &QPlainTextEdit::textChanged, [&b, memo, text] {
      FromUser(b, [&] {
        // textChanged also fires for setPlainText. Comparing first leaves an unchanged state
        // alone; for example, a state holding "a\rb" would otherwise be rewritten as "a\r\nb".
        if (MemoToWidget(memo->Text()) != text->toPlainText()) memo->SetText(MemoFromWidget(text->toPlainText()));
      }, false);
    });
  } else if (auto* list = dynamic_cast<TComboBoxState*>(&c)) {
    auto* box = static_cast<QComboBox*>(w);
    // Only the DropDown style can be typed into; the other styles are choose-only. activated fires
    // only for a choice the user makes.
    box->setEditable(list->Style() == TComboBoxStyle::DropDown);
    Connect(b, box, &QComboBox::activated,
            [&b, list](int index) { FromUser(b, [&] { list->SetItemIndex(index); }, true); });
    if (box->isEditable()) {
      Connect(b, box, &QComboBox::editTextChanged,
              [&b, list](const QString& text) { FromUser(b, [&] { list->SetText(S(text)); }, false); });
    }
  } else if (auto* check = dynamic_cast<TCheckBoxState*>(&c)) {
    // clicked, not toggled, so setChecked from Show raises nothing here.
    Connect(b, static_cast<QCheckBox*>(w), &QCheckBox::clicked,
            [&b, check](bool checked) { FromUser(b, [&] { check->SetChecked(checked); }, true); });
  } else if (auto* radio = dynamic_cast<TRadioButtonState*>(&c)) {
    // The state keeps the group; a click on a checked button leaves it checked.
    auto* button = static_cast<QRadioButton*>(w);
    // Qt no longer unchecks siblings on its own. Clicking a checked, non-exclusive button unchecks
    // it, so Show puts the state's checked value back.
    button->setAutoExclusive(false);
    Connect(b, button, &QRadioButton::clicked, [&b, radio] {
      FromUser(b, [&] {
        radio->SetChecked(true);
        Show(b, TStateChange::Value);
      }, true);
    });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && c.Kind() == TControlKind::Notebook) {
    auto* book = static_cast<TNotebookState*>(&c);
    Connect(b, tabs, &QTabWidget::currentChanged,
            [&b, book](int index) { FromUser(b, [&] { book->SetPageIndex(index); }, false); });
  } else if (auto* picker = dynamic_cast<TDateTimePickerState*>(&c)) {
    auto* edit = static_cast<QDateTimeEdit*>(w);
    edit->setTimeSpec(Qt::UTC);
    Connect(b, edit, &QDateTimeEdit::dateTimeChanged, [&b, picker](const QDateTime& value) {
      FromUser(b, [&] { picker->SetDateTime(FromQDateTime(value)); }, false);
    });
  } else if (auto* bar = dynamic_cast<TProgressBarState*>(&c)) {
    auto* progress = static_cast<QProgressBar*>(w);
    // A progress bar takes no user input; it only gets its range and value.
    progress->setRange(0, bar->Max());
    progress->setValue(bar->Position());
  } else if (auto* view = dynamic_cast<TListViewState*>(&c)) {
    auto* table = static_cast<QTableWidget*>(w);
    SetUpListView(*view, table);
    Connect(b, table, &QTableWidget::itemChanged, [&b, view](QTableWidgetItem* item) {
      // itemChanged also fires for text changes. Only a check-state change in column 0, with
      // Checkboxes on, reaches the state.
      if (item->column() != 0 || !view->Checkboxes) return;
      FromUser(b, [&] { view->SetChecked(item->row(), item->checkState() == Qt::Checked); }, false);
    });
    Connect(b, table, &QTableWidget::currentCellChanged,
            [&b, view](int row) { FromUser(b, [&] { view->SetItemIndex(row); }, false); });
    Connect(b, table, &QTableWidget::cellClicked,
            [&b, view](int row) { FromUser(b, [&] { view->SetItemIndex(row); }, true); });
  } else if (c.Kind() == TControlKind::Button) {
    // A plain button changes no state; it only runs the click handler.
    Connect(b, static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, [&b] { FromUser(b, [] {}, true); });
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    // Plain text, so a caption holding markup is not shown as rich text.
    label->setTextFormat(Qt::PlainText);
  }
}

}  // namespace

TFormBinder::TFormBinder(TFormState& form, QWidget& root) : form_(form), window_(root.window()) {
  // An empty form caption takes the window's existing title. The window then shows the state's
  // caption.
  if (form.Caption().empty() && !window_->windowTitle().isEmpty()) form.SetCaption(S(window_->windowTitle()));
  window_->setWindowTitle(Q(form.Caption()));
  formObserver_ = form.Observe([this](TFormState& f, TFormChange what) {
    if (what == TFormChange::Caption && window_) window_->setWindowTitle(Q(f.Caption()));
  });

  for (const std::string& name : form.ControlNames()) {
    TControlState* control = form.FindControl(name);
    const QList<QWidget*> widgets = WidgetsNamed(root, name);
    // Controls without exactly one widget of a matching class are left unbound. CheckWidgets
    // reports them.
    if (widgets.size() != 1 || !Matches(control->Kind(), widgets[0])) continue;
    auto b = std::make_unique<TBinding>(form, *control, widgets[0]);
    QWidget* w = widgets[0];
    // An empty control caption takes the widget's text.
    if (control->Caption().empty() && !WidgetCaption(w).isEmpty()) control->SetCaption(S(WidgetCaption(w)));
    // Runs before Show because it sets up the list view's columns. Without them, ShowListItems
    // would fill no columns at all.
    ConnectUser(*b);
    if (control->Kind() == TControlKind::ComboBox || control->Kind() == TControlKind::ListView) {
      Show(*b, TStateChange::Items);
    } else if (auto* nav = dynamic_cast<TDBNavPlus*>(control)) {
      // The navigator widget follows its state by itself from here.
      if (auto* bar = static_cast<TDBNavPlusWidget*>(w); !bar->State()) bar->Bind(*nav);
    } else if (auto* grid = dynamic_cast<TDBGridState*>(control)) {
      // The grid widget follows its state by itself from here.
      if (auto* view = static_cast<TDBGridEh*>(w); !view->State()) view->Bind(*grid);
    }
    for (TStateChange what : {TStateChange::Value, TStateChange::Enabled, TStateChange::Visible, TStateChange::Caption})
      Show(*b, what);
    // The raw pointer stays valid, because the binding unobserves before it is freed.
    TBinding* raw = b.get();
    b->observer = control->Observe([raw](TControlState&, TStateChange what) { Show(*raw, what); });
    bindings_.push_back(std::move(b));
  }
}

// The bindings are destroyed after this body, each removing its own observer and connections.
TFormBinder::~TFormBinder() { form_.Unobserve(formObserver_); }

// Reports, per control name, a missing widget, several widgets (for example "Name: 2 widgets"), or
// a widget of the wrong class (for example "Name: QLabel, not an edit").
std::vector<std::string> TFormBinder::CheckWidgets(const TFormState& form, const QWidget& root) {
  std::vector<std::string> problems;
  for (const std::string& name : form.ControlNames()) {
    const TControlKind kind = form.FindControl(name)->Kind();
    const QList<QWidget*> widgets = WidgetsNamed(root, name);
    if (widgets.empty()) {
      problems.push_back(name + ": no widget");
    } else if (widgets.size() > 1) {
      problems.push_back(name + ": " + std::to_string(widgets.size()) + " widgets");
    } else if (!Matches(kind, widgets[0])) {
      problems.push_back(name + ": " + widgets[0]->metaObject()->className() + ", not " + KindName(kind));
    }
  }
  return problems;
}

}  // namespace quillo
