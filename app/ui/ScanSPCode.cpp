/*
 * Builds the item-code matching dialog in code: a header, a compare range of start and end
 * positions, the code edit with a check box, a message label, the unmatched and matched grids with
 * move buttons between them, and Close. One event filter watches the header, the two range edits
 * and the code edit. It forwards a header double click, focus entering the code edit and Enter in
 * that edit to the state, and lets the range edits take only keys that RangeEditKeyPress accepts.
 */
#include "app/ui/ScanSPCode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/grid/DBGridEh.h"
#include "app/ui/ScanWindowKit.h"
#include "core/orderlist/ScanSPCode.h"

namespace quillo {

using scankit::Named;

TScanSPCodeForm::TScanSPCodeForm(TScanSPCodeFormState& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("ScanSPCodeForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  auto* root = new QVBoxLayout(this);
  auto* header = Named<QLabel>(this, "HeaderLabel");
  header->setText(QString::fromUtf8("批量扫描或录入商品编码来进行配货---振屏提示音为未匹配到商品"));
  header->setStyleSheet("font-weight: bold; font-size: 14px; padding: 6px; background-color: rgb(230,238,250);");
  // The double click is caught by the window's filter, which sends it to the state's
  // HeaderDblClick.
  header->installEventFilter(this);
  root->addWidget(header);

  // The compare window: "取 [start] 位至 [end] 位进行匹配".
  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(QString::fromUtf8("扫描条码匹配设置：取"), this));
  auto* start = Named<QLineEdit>(this, "SEdit");
  range->addWidget(start);
  range->addWidget(new QLabel(QString::fromUtf8("位至"), this));
  auto* end = Named<QLineEdit>(this, "EEdit");
  range->addWidget(end);
  range->addWidget(new QLabel(QString::fromUtf8("位进行匹配(都为0时则全码匹配)"), this));
  for (QLineEdit* e : {start, end}) {
    e->setFixedWidth(40);
    e->installEventFilter(this);
  }
  auto* set = Named<QPushButton>(this, "SetScanGZBtn");
  set->setToolTip(QString::fromUtf8("设置匹配规则"));
  // Not auto-default, so Enter in the code or range edits does not press this button as the
  // dialog's default.
  set->setAutoDefault(false);
  range->addWidget(set);
  range->addStretch(1);
  root->addLayout(range);

  auto* scanRow = new QHBoxLayout;
  scanRow->addWidget(new QLabel(QString::fromUtf8("商品编码："), this));
  auto* code = Named<QLineEdit>(this, "SKDDHEdit");
  code->setMaxLength(TScanSPCodeFormState::kSKDDHMaxLength);
  code->setMinimumWidth(220);
  code->setStyleSheet("font-size: 16px;");
  code->installEventFilter(this);
  scanRow->addWidget(code);
  scanRow->addWidget(Named<QCheckBox>(this, "CB1"));
  scanRow->addStretch(1);
  root->addLayout(scanRow);
  auto* message = Named<QLabel>(this, "XXLab");
  message->setStyleSheet("color: blue;");
  root->addWidget(message);

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QString::fromUtf8("未配货商品列表："), this));
  // Stretch 1 on each grid, on each grid column and on the lists row lets the two grids share the
  // spare width and take the spare height.
  left->addWidget(Named<TDBGridEh>(this, "NGrid"), 1);
  lists->addLayout(left, 1);
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  auto* add = Named<QToolButton>(this, "AddYBtn");
  add->setText(QStringLiteral(">>"));
  add->setToolTip(QString::fromUtf8("手工加入至已配货"));
  auto* del = Named<QToolButton>(this, "DelYBtn");
  del->setText(QStringLiteral("<<"));
  del->setToolTip(QString::fromUtf8("手工加入至未配货"));
  moves->addWidget(add);
  moves->addWidget(del);
  moves->addStretch(1);
  lists->addLayout(moves);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QString::fromUtf8("已配货商品列表："), this));
  right->addWidget(Named<TDBGridEh>(this, "YGrid"), 1);
  lists->addLayout(right, 1);
  root->addLayout(lists, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* close = Named<QPushButton>(this, "CloseBtn");
  // Close is kept from being the default button for the same reason as SetScanGZBtn.
  close->setAutoDefault(false);
  buttons->addWidget(close);
  root->addLayout(buttons);
  resize(960, 600);
  code->setFocus();
}

bool TScanSPCodeForm::eventFilter(QObject* watched, QEvent* event) {
  const QString name = watched->objectName();
  if (name == "HeaderLabel" && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { form_.HeaderDblClick(); });
    return true;
  }
  // The FocusIn event is not swallowed, so the edit still gets focus after the call. It reaches
  // the state each time focus returns to the edit, e.g. after a click in a grid.
  if (name == "SKDDHEdit" && event->type() == QEvent::FocusIn) {
    RunGuarded([this] { form_.SKDDHEditEnter(); });
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter runs Scan and is swallowed, so the edit itself never sees it.
    if (name == "SKDDHEdit" && scankit::IsEnter(*key)) {
      RunGuarded([this] { form_.Scan(); });
      return true;
    }
    // A refused key is swallowed, and an accepted one falls through to the default handling and
    // reaches the edit. RangeEditKeyPress is called without an instance, so the rule does not
    // depend on this window's state.
    if (name == "SEdit" || name == "EEdit") {
      const char32_t typed = scankit::TypedKey(*key);
      // Keys without text (arrows, Delete) stay the edit's.
      if (typed != 0 && !TScanSPCodeFormState::RangeEditKeyPress(typed)) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
