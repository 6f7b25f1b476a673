/*
 * Builds two fixed-size dialogs in code, giving each control an object name and leaving captions
 * unset. TSelOptionForm has no state link in this file. TSelPCForm ties its calendar and batch
 * list to TSelPCFormState in both directions. A user click writes the state's value and then calls
 * the matching click handler, while the state's observers push state changes back into the
 * widgets. The destructor removes both observers because they capture the view.
 */
#include "app/ui/SelOption.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "core/orderlist/SelPC.h"

namespace quillo {
namespace {

// Creates a W parented to parent, which owns it, and sets its object name.
template <class W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

// Right-aligns the two named buttons behind a stretch; the caller adds the returned layout and so
// takes ownership of it.
QHBoxLayout* OkCancel(QWidget* parent, const char* ok, const char* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Named<QPushButton>(parent, ok));
  row->addWidget(Named<QPushButton>(parent, cancel));
  return row;
}

// Must run after the dialog's root layout exists, because it dereferences layout(). SetFixedSize
// pins the dialog to its layout's size hint.
void FixedDialog(QDialog* d) {
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

TSelOptionForm::TSelOptionForm(QWidget* parent) : QDialog(parent) {
  auto* root = new QVBoxLayout(this);
  root->addWidget(Named<QLabel>(this, "Label1"));
  auto* way = new QHBoxLayout;
  way->addWidget(Named<QRadioButton>(this, "RB1"));
  way->addWidget(Named<QRadioButton>(this, "RB2"));
  root->addLayout(way);
  auto* count = new QHBoxLayout;
  count->addWidget(Named<QLabel>(this, "Label2"));
  auto* num = Named<QLineEdit>(this, "NumEdit");
  // Digits only, as typed.
  num->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), num));
  count->addWidget(num);
  root->addLayout(count);
  root->addLayout(OkCancel(this, "BitBtn1", "CloseBtn"));
  FixedDialog(this);
}

TSelPCForm::TSelPCForm(TSelPCFormState& state, QWidget* parent) : QDialog(parent), state_(state) {
  auto* root = new QVBoxLayout(this);
  root->addWidget(Named<QLabel>(this, "Label1"));
  calendar_ = Named<QCalendarWidget>(this, "MonthCalendar1");
  root->addWidget(calendar_);
  root->addWidget(Named<QLabel>(this, "Label2"));
  list_ = Named<QListWidget>(this, "ListBox1");
  list_->setMinimumHeight(120);
  root->addWidget(list_);
  root->addWidget(Named<QLabel>(this, "Label3"));
  auto* edit = Named<QLineEdit>(this, "PCHEdit");
  edit->setMaxLength(TSelPCFormState::kPCHMaxLength);
  root->addWidget(edit);
  root->addLayout(OkCancel(this, "OKBtn", "CloseBtn"));
  FixedDialog(this);

  // The date is stored before MonthCalendar1Click runs, so the handler sees the clicked day.
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
    RunGuarded([&] {
      state_.MonthCalendar1.SetDateTime(EncodeDate(day.year(), day.month(), day.day()));
      state_.MonthCalendar1Click();
    });
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    RunGuarded([&] {
      // The row matches the state's index because ShowBatches adds the items in Items() order.
      state_.ListBox1.SetItemIndex(list_->row(item));
      state_.ListBox1Click();
    });
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    RunGuarded([&] {
      state_.ListBox1.SetItemIndex(list_->row(item));
      state_.ListBox1DblClick();
    });
  });
  // Any change to the list state rebuilds the whole list. The returned handles are kept for
  // Unobserve.
  listObserver_ = state_.ListBox1.Observe([this](TControlState&, TStateChange) { ShowBatches(); });
  calendarObserver_ = state_.MonthCalendar1.Observe([this](TControlState&, TStateChange) {
    int y = 0, m = 0, d = 0;
    // Splits the state's date into year, month and day so the calendar can select the same day.
    DecodeDate(state_.MonthCalendar1.DateTime(), y, m, d);
    calendar_->setSelectedDate(QDate(y, m, d));
  });
  // Fills the list once from the current state.
  ShowBatches();
}

// Both observers capture this and must go before the view does.
TSelPCForm::~TSelPCForm() {
  state_.ListBox1.Unobserve(listObserver_);
  state_.MonthCalendar1.Unobserve(calendarObserver_);
}

void TSelPCForm::ShowBatches() {
  // Blocks the list's signals until the scope ends, so clearing and refilling fires no click
  // handlers. An ItemIndex of -1 leaves no row current.
  QSignalBlocker quiet(list_);
  list_->clear();
  for (const std::string& batch : state_.ListBox1.Items()) list_->addItem(Q(batch));
  list_->setCurrentRow(state_.ListBox1.ItemIndex());
}

}  // namespace quillo
