/*
 * Builds the waybill-entry dialog in code: a header, a group of order fields, the number edit with
 * prefix and suffix edits, two mode radio buttons, a tip, a record navigator and Close. The value
 * labels and edits get object names for binding. The three edits share one event filter that sends
 * Up and Down to the state's FormKeyDown, and Enter in the number edit to SKDDHEditEnter, in place
 * of the edits' own handling.
 */
#include "app/ui/Scan.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/grid/DBNavPlusWidget.h"
#include "app/ui/ScanWindowKit.h"
#include "core/orderlist/Scan.h"

namespace quillo {

using scankit::Named;

TScanForm::TScanForm(TScanFormState& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("ScanForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* root = new QVBoxLayout(this);
  auto* header = new QLabel(QString::fromUtf8("批量扫描或录入运单号，可以对照录入，防止出错"), this);
  header->setStyleSheet("font-weight: bold; font-size: 14px; padding: 4px;");
  root->addWidget(header);
  root->addWidget(new QLabel(QString::fromUtf8("建议您先打印后再进行此操作，这样才能对照扫描或录入。"), this));

  auto* order = new QGroupBox(this);
  auto* grid = new QGridLayout(order);
  // Pairs of caption and object name. Row increases once per pair, so the five value labels fill
  // rows 0 to 4 of column 1.
  const std::pair<const char*, const char*> fields[] = {{"快递公司：", "SKDD"},  {"买家姓名：", "SName"},
                                                        {"买家ID：", "SDW"},     {"买家手机：", "SMobile"},
                                                        {"买家地址：", "SAddress"}};
  int row = 0;
  for (auto [caption, name] : fields) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), order), row, 0, Qt::AlignTop);
    auto* value = Named<QLabel>(order, name);
    value->setStyleSheet("color: navy;");
    value->setMinimumWidth(360);
    grid->addWidget(value, row++, 1);
  }
  // Only the address may run long; findChild finds the label just created under that name.
  findChild<QLabel*>("SAddress")->setWordWrap(true);
  root->addWidget(order);

  auto* entry = new QGridLayout;
  entry->addWidget(new QLabel(QString::fromUtf8("快递单号："), this), 0, 0);
  auto* number = Named<QLineEdit>(this, "SKDDHEdit");
  number->setMaxLength(TScanFormState::kSKDDHMaxLength);
  number->setStyleSheet("font-size: 16px;");
  // The number edit spans columns 1 to 3 so it lines up with the prefix and suffix row below it.
  entry->addWidget(number, 0, 1, 1, 3);
  entry->addWidget(new QLabel(QString::fromUtf8("运单号前缀："), this), 1, 0);
  auto* head = Named<QLineEdit>(this, "HeadEdit");
  head->setToolTip(QString::fromUtf8(
      "主要用于手动录入运单号时，可以简化录入位数。\n如：运单号前8位都相同，后2位变化，则可以在\n前缀中输入前8位相同的"
      "号，在录入运单号时只需\n录入后两位的号，系统会自动增加前后缀。"));
  entry->addWidget(head, 1, 1);
  entry->addWidget(new QLabel(QString::fromUtf8("运单号后缀："), this), 1, 2);
  entry->addWidget(Named<QLineEdit>(this, "FootEdit"), 1, 3);
  auto* modes = new QHBoxLayout;
  modes->addWidget(Named<QRadioButton>(this, "RB1"));
  modes->addWidget(Named<QRadioButton>(this, "RB2"));
  modes->addStretch(1);
  entry->addLayout(modes, 2, 0, 1, 4);
  root->addLayout(entry);

  auto* tip = new QLabel(QString::fromUtf8(
      "操作提示：扫描后自动切换到下一个订单，手动录入时请按回车键切换到下一个订单。请与打印后的面单进行对照录入。UP键上一条订"
      "单，DOWN键下一条订单。"), this);
  tip->setWordWrap(true);
  tip->setStyleSheet("color: maroon;");
  root->addWidget(tip);

  auto* buttons = new QHBoxLayout;
  auto* nav = Named<TDBNavPlusWidget>(this, "DBNavPlus1");
  nav->setMinimumSize(160, 28);
  buttons->addWidget(nav);
  buttons->addStretch(1);
  auto* close = Named<QPushButton>(this, "CloseBtn");
  // Not auto-default, so Enter in the prefix or suffix edit does not press Close as the dialog's
  // default button.
  close->setAutoDefault(false);
  buttons->addWidget(close);
  root->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Filtering all three edits lets Up and Down move between orders wherever the caret is; the name
  // check in the filter limits Enter to the number edit.
  for (const char* name : {"SKDDHEdit", "HeadEdit", "FootEdit"}) findChild<QLineEdit*>(name)->installEventFilter(this);
  number->setFocus();
}

bool TScanForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The window's key preview: Up and Down move between the orders.
  if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
    // The Qt key is turned into the state's own key constants before the call.
    const int vk = key->key() == Qt::Key_Up ? TScanFormState::kVKUp : TScanFormState::kVKDown;
    RunGuarded([&] { form_.FormKeyDown(vk); });
    // Returning true keeps the edit from also handling the arrow key.
    return true;
  }
  if (watched->objectName() == "SKDDHEdit" && scankit::IsEnter(*key)) {
    RunGuarded([this] { form_.SKDDHEditEnter(); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
