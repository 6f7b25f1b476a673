/*
 * Builds the state-scan window's widgets, each named after the TScanYDHFormState control it shows,
 * and passes two events to the state: Enter in the number edit and a double click on the header.
 * Both run through RunGuarded, and the filter then returns true, so neither the watched widget nor
 * the dialog handles them any further.
 */
#include "app/ui/ScanYDH.h"

#include <array>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/grid/DBGridEh.h"
#include "app/ui/ScanWindowKit.h"
#include "core/orderlist/ScanYDH.h"

namespace quillo {

using scankit::Named;

TScanYDHForm::TScanYDHForm(TScanYDHFormState& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("ScanYDHForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  auto* root = new QVBoxLayout(this);
  auto* header = Named<QLabel>(this, "HeaderLabel");
  header->setText(QString::fromUtf8("批量扫描或录入快递单号来进行设置---振屏提示音为未找到该订单运单号"));
  header->setStyleSheet("font-weight: bold; font-size: 14px; padding: 6px; background-color: rgb(230,238,250);");
  // Without this install, eventFilter never sees the header's double click.
  header->installEventFilter(this);
  root->addWidget(header);

  auto* scanRow = new QHBoxLayout;
  scanRow->addWidget(new QLabel(QString::fromUtf8("快递单号："), this));
  auto* number = Named<QLineEdit>(this, "SKDDHEdit");
  // The edit's limit comes from the state's own constant, so the view never accepts a number
  // longer than the state allows.
  number->setMaxLength(TScanYDHFormState::kSKDDHMaxLength);
  number->setMinimumWidth(220);
  number->setStyleSheet("font-size: 16px;");
  number->installEventFilter(this);
  scanRow->addWidget(number);
  auto* message = Named<QLabel>(this, "XXLab");
  message->setStyleSheet("color: blue;");
  scanRow->addWidget(message, 1);
  root->addLayout(scanRow);

  auto* groups = new QHBoxLayout;
  // Three groups, each with two radio buttons (g[0], g[1]) and a set button (g[2]); the first
  // group, for example, is RB1, RB2 and SetZBtn.
  const std::array<const char*, 3> names[] = {{"RB1", "RB2", "SetZBtn"}, {"RB3", "RB4", "SpeedButton1"},
                                              {"RB5", "RB6", "SpeedButton2"}};
  for (const auto& g : names) {
    auto* box = new QGroupBox(this);
    auto* row = new QHBoxLayout(box);
    row->addWidget(Named<QRadioButton>(box, g[0]));
    row->addWidget(Named<QRadioButton>(box, g[1]));
    auto* set = Named<QPushButton>(box, g[2]);
    // With autoDefault off, the dialog never makes this button its default, so an Enter cannot
    // press it.
    set->setAutoDefault(false);
    row->addWidget(set);
    groups->addWidget(box);
  }
  groups->addStretch(1);
  root->addLayout(groups);

  root->addWidget(new QLabel(QString::fromUtf8("当前可选订单列表："), this));
  root->addWidget(Named<TDBGridEh>(this, "DBGridEh1"), 1);

  auto* buttons = new QHBoxLayout;
  for (const char* name : {"CkyBtn", "CknBtn"}) {
    auto* b = Named<QPushButton>(this, name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* close = Named<QPushButton>(this, "CloseBtn");
  close->setAutoDefault(false);
  buttons->addWidget(close);
  root->addLayout(buttons);
  resize(1000, 620);
  // The number edit starts with the focus, so typed or scanned input goes there first.
  number->setFocus();
}

bool TScanYDHForm::eventFilter(QObject* watched, QEvent* event) {
  // The source is identified by objectName, because only the header and the number edit have this
  // filter installed.
  if (watched->objectName() == "HeaderLabel" && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { form_.HeaderDblClick(); });
    return true;
  }
  // The event is cast to QKeyEvent only after its type has been checked as KeyPress.
  if (watched->objectName() == "SKDDHEdit" && event->type() == QEvent::KeyPress &&
      scankit::IsEnter(*static_cast<QKeyEvent*>(event))) {
    RunGuarded([this] { form_.SKDDHEditEnter(); });
    return true;
  }
  // All other events go on to the base filter unchanged.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
