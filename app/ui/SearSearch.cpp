/*
 * Builds three search windows: the multi-condition search over TMoreSearFormState, the detail
 * search and the help window. Widgets carry the names of their controls and come from small
 * helpers for a bold header, a right-aligned button row and a fixed-size dialog frame. Only the
 * multi-condition window holds its state, for the date span menu, whose actions call the state's
 * items and then re-read their check marks. The other two windows are built from fixed tables and
 * labels alone.
 */
#include "app/ui/SearSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/SHelp.h"
#include "core/orderlist/SearSub.h"

namespace quillo {
namespace {

template <class W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

// Bold at 1.25 times the label's point size; a 9-point font, for example, becomes 11.25 points.
QLabel* Header(QWidget* parent, const char* name) {
  auto* label = Named<QLabel>(parent, name);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  label->setFont(font);
  return label;
}

// A null ok gives a row with the cancel button alone; the leading stretch pushes the buttons to
// the right.
QHBoxLayout* Buttons(QWidget* parent, const char* ok, const char* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  if (ok) row->addWidget(Named<QPushButton>(parent, ok));
  row->addWidget(Named<QPushButton>(parent, cancel));
  return row;
}

// Must be called after the dialog's layout is set, since layout() is used at once; SetFixedSize
// then fixes the window at its layout's size hint.
void FixedDialog(QDialog* d) {
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The widget of a multi-condition field: edits, or the combos the state keeps.
QWidget* FieldWidget(QWidget* parent, const char* control, const TMoreSearFormState& state) {
  QWidget* w = nullptr;
  // A control the state keeps as a TComboBoxState becomes a combo box; any other control, or one
  // FindControl does not find (dynamic_cast of a null pointer is null), gets a line edit.
  if (dynamic_cast<const TComboBoxState*>(state.FindControl(control))) {
    w = Named<QComboBox>(parent, control);
  } else {
    w = Named<QLineEdit>(parent, control);
  }
  w->setMinimumWidth(170);
  return w;
}

// Turns CRLF into LF and drops trailing newlines: "a\r\nb\r\n\r\n" becomes "a\nb".
QString Breaks(const char* text) {
  QString s = QString::fromUtf8(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (s.endsWith('\n')) s.chop(1);
  return s;
}

QString Swatch(TColor c) {
  return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
      .arg(RedOf(c))
      .arg(GreenOf(c))
      .arg(BlueOf(c));
}

}  // namespace

TMoreSearForm::TMoreSearForm(TMoreSearFormState& state, QWidget* parent) : QDialog(parent), state_(state) {
  auto* root = new QVBoxLayout(this);
  root->addWidget(Header(this, "HeaderLabel"));

  auto* dates = new QHBoxLayout;
  auto* sdBtn = Named<QPushButton>(this, "SDBtn");
  dates->addWidget(sdBtn);
  dates->addWidget(new QLabel(QString::fromUtf8("从"), this));
  for (const char* name : {"SDate", "EDate"}) {
    auto* d = Named<QDateTimeEdit>(this, name);
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
    dates->addWidget(d);
    // Only SDate starts with 'S', so the row reads 从 SDate 至 EDate.
    if (name[0] == 'S') dates->addWidget(new QLabel(QString::fromUtf8("至"), this));
  }
  dates->addWidget(Named<QComboBox>(this, "OrderComBox"));
  dates->addStretch(1);
  root->addLayout(dates);

  // The fields in two columns of label and control.
  auto* fields = new QGridLayout;
  int i = 0;
  for (const TControlLabel& l : kMoreSearLabels) {
    // Two fields per row: field 3, for example, goes to row 1 with its caption in column 2 and its
    // control in column 3.
    const int row = i / 2, col = (i % 2) * 2;
    auto* caption = new QLabel(QString::fromUtf8(l.Caption), this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(caption, row, col);
    fields->addWidget(FieldWidget(this, l.Control, state_), row, col + 1);
    ++i;
  }
  // Only the control columns stretch, so the captions keep their width.
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(3, 1);
  root->addLayout(fields);
  auto* hint = Named<QLabel>(this, "HintLabel");
  hint->setStyleSheet("color: blue;");
  root->addWidget(hint);

  auto* boxes = new QGridLayout;
  // ACB1 and ACB2 span two columns each across row 0.
  boxes->addWidget(Named<QCheckBox>(this, "ACB1"), 0, 0, 1, 2);
  boxes->addWidget(Named<QCheckBox>(this, "ACB2"), 0, 2, 1, 2);
  int column = 0;
  for (const char* name : {"YDY1", "YDY2", "YFH1", "YFH2", "YTH1", "YTH2", "YSMS1", "YSMS2"}) {
    // Four boxes per row in rows 1 and 2: the sixth name, YTH2, gives column 5, so it lands at row
    // 2, column 1.
    boxes->addWidget(Named<QCheckBox>(this, name), 1 + column / 4, column % 4);
    ++column;
  }
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  root->addWidget(line);
  root->addLayout(boxes);
  root->addLayout(Buttons(this, "OKBtn", "CloseBtn"));
  findChild<QPushButton*>("OKBtn")->setDefault(true);
  FixedDialog(this);

  // Built from the state's SDPopup in order, every action checkable; RefreshSpanMenu relies on
  // that order.
  span_ = new QMenu(this);
  span_->setObjectName("SDPopup");
  for (TMenuItemState& item : state_.SDPopup) {
    QAction* action = span_->addAction(Q(item.Caption));
    action->setObjectName(Q(item.Name));
    action->setCheckable(true);
    TMenuItemState* raw = &item;
    connect(action, &QAction::triggered, this, [this, raw] {
      RunGuarded([raw] { raw->Click(); });
      RefreshSpanMenu();
    });
  }
  connect(span_, &QMenu::aboutToShow, this, [this] { RefreshSpanMenu(); });
  // exec opens the menu modally, at the button's lower-left corner.
  connect(sdBtn, &QPushButton::clicked, this,
          [this, sdBtn] { span_->exec(sdBtn->mapToGlobal(QPoint(0, sdBtn->height()))); });
}

// Pairs actions and items by position and stops at the shorter list.
void TMoreSearForm::RefreshSpanMenu() {
  const auto actions = span_->actions();
  for (int i = 0; i < actions.size() && i < int(state_.SDPopup.size()); ++i)
    actions[i]->setChecked(state_.SDPopup[size_t(i)].Checked);
}

TSearSubForm::TSearSubForm(QWidget* parent) : QDialog(parent) {
  auto* root = new QVBoxLayout(this);
  root->addWidget(Header(this, "HeaderLabel"));
  auto* grid = new QGridLayout;
  int row = 0;
  // Three label and edit pairs fill rows 0 to 2, each edit spanning columns 1 and 2.
  for (auto [label, edit] : {std::pair{"SPBMLabel", "SPBMEdit"}, {"SPNameLabel", "SPNameEdit"},
                             {"SPATTLabel", "SPATTEdit"}}) {
    grid->addWidget(Named<QLabel>(this, label), row, 0);
    grid->addWidget(Named<QLineEdit>(this, edit), row, 1, 1, 2);
    ++row;
  }
  grid->addWidget(Named<QLabel>(this, "SLLabel"), row, 0);
  grid->addWidget(Named<QComboBox>(this, "CBox"), row, 1);
  auto* quantity = Named<QLineEdit>(this, "SLEdit");
  // The keys a quantity is typed with; what is no number gives no clause.
  quantity->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9+\\-.]*"), quantity));
  grid->addWidget(quantity, row, 2);
  grid->setColumnMinimumWidth(2, 160);
  root->addLayout(grid);
  root->addLayout(Buttons(this, "SearButton", "CloseBtn"));
  findChild<QPushButton*>("SearButton")->setDefault(true);
  FixedDialog(this);
}

TSHelpForm::TSHelpForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The size comes from the state's constants, and the window cannot be resized.
  setFixedSize(kSHelpWidth, kSHelpHeight);
  auto* root = new QVBoxLayout(this);
  root->addWidget(Header(this, "HeaderLabel"));
  auto* keys = Named<QLabel>(this, "KeysLabel");
  keys->setWordWrap(true);
  root->addWidget(keys);

  // The legend: its title, then the colours four to a row.
  auto* legend = new QGridLayout;
  legend->setHorizontalSpacing(6);
  auto* title = Named<QLabel>(this, "LegendTitle");
  title->setText(QString::fromUtf8(kHelpLegendTitle));
  legend->addWidget(title, 0, 0);
  int n = 0;
  for (const TLegendEntry& e : kHelpLegend) {
    // Entries run four to a row from column 1, two columns each: the fifth entry (n 4 before the
    // increment) goes to row 1 with its swatch in column 1.
    const int row = n / 4, column = 1 + (n % 4) * 2;
    ++n;
    auto* swatch = new QFrame(this);
    // n is already incremented, so the names count from 1.
    swatch->setObjectName(QStringLiteral("LegendShape%1").arg(n));
    swatch->setFixedSize(14, 14);
    swatch->setStyleSheet(Swatch(e.Colour));
    legend->addWidget(swatch, row, column);
    auto* caption = new QLabel(QString::fromUtf8(e.Caption), this);
    caption->setObjectName(QStringLiteral("Legend%1").arg(n));
    legend->addWidget(caption, row, column + 1);
  }
  // The last caption sits in column 8, so column 9 takes the spare width and the legend stays
  // left.
  legend->setColumnStretch(9, 1);
  root->addLayout(legend);

  // The headings and paragraphs scroll inside the fixed window.
  auto* scroll = Named<QScrollArea>(this, "HelpScroll");
  scroll->setWidgetResizable(true);
  // With resizing on and no horizontal bar, paragraphs wrap to the window's width and only scroll
  // vertically.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* sections = new QVBoxLayout(page);
  n = 0;
  for (const THelpSection& s : kHelpSections) {
    ++n;
    auto* heading = new QLabel(QString::fromUtf8(s.Heading), page);
    heading->setObjectName(QStringLiteral("Heading%1").arg(n));
    heading->setStyleSheet("font-weight: bold; color: navy;");
    sections->addWidget(heading);
    auto* paragraph = new QLabel(Breaks(s.Paragraph), page);
    paragraph->setObjectName(QStringLiteral("Paragraph%1").arg(n));
    paragraph->setWordWrap(true);
    paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sections->addWidget(paragraph);
  }
  sections->addStretch(1);
  scroll->setWidget(page);
  root->addWidget(scroll, 1);
  // The help window has no OK button, only CloseBtn.
  root->addLayout(Buttons(this, nullptr, "CloseBtn"));
}

}  // namespace quillo
