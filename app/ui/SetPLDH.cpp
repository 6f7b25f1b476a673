/*
 * Builds the batch-modify dialog entirely in code: a title, a notice, a tab widget whose pages
 * come from five builder functions, and Set and Close buttons. Each tab caption is a page name
 * from the state's PageControl1, paired by position with a builder. Any names or builders past the
 * shorter of the two lists are dropped. The constructor filters key presses on the edits named in
 * kNumberEdits, and eventFilter swallows any typed character that the state's NumberKeyPress
 * rejects. Every control is known only by its object name.
 */
#include "app/ui/SetPLDH.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/grid/DBGridEh.h"
#include "app/ui/ScanWindowKit.h"
#include "core/orderlist/SetPLDH.h"

namespace quillo {

using scankit::Named;

namespace {

// With a style the label is a wrapped, styled notice; without one it is a plain label. The text is
// read as UTF-8.
QLabel* Text(QWidget* parent, const char* text, const char* style = nullptr) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (style) {
    label->setWordWrap(true);
    label->setStyleSheet(style);
  }
  return label;
}

// Shared by every notice label on all pages.
constexpr const char* kNoticeStyle = "color: maroon;";

QWidget* NumbersPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* form = new QFormLayout(page);
  // The combo box is left empty here.
  auto* courier = Named<QComboBox>(page, "KDGSBox");
  courier->setToolTip(QString::fromUtf8("表示采用哪个快递公司发货"));
  form->addRow(Text(page, "选择快递公司："), courier);
  form->addRow(Text(page, "运单号前缀："), Named<QLineEdit>(page, "HeadEdit"));
  form->addRow(Text(page, "运单号后缀："), Named<QLineEdit>(page, "FootEdit"));
  form->addRow(Text(page, "号段起始："), Named<QLineEdit>(page, "Edit1"));
  form->addRow(Text(page, "号段终止："), Named<QLineEdit>(page, "Edit2"));
  // A single-widget addRow spans both columns, so the notice sits under the fields it refers to.
  form->addRow(Text(page, "提示：请输入起始的单号，终止号可不用输入。", kNoticeStyle));
  auto* next = Named<QLineEdit>(page, "SKDDHEdit");
  // SKDDHEdit is read-only; the user only reads the value it shows.
  next->setReadOnly(true);
  form->addRow(Text(page, "软件记录到的下一单号："), next);
  form->addRow(Text(page, "仅作参考，以实际输入的起始号段为准。", kNoticeStyle));
  form->addRow(Named<QCheckBox>(page, "CB1"));
  // Both clear checkboxes and their notice share one row, which the form layout adopts through
  // addRow.
  auto* clear = new QHBoxLayout;
  clear->addWidget(Named<QCheckBox>(page, "CB_A"));
  clear->addWidget(Named<QCheckBox>(page, "CB_B"));
  clear->addWidget(Text(page, "(勾选后将不进行号段的设置)", kNoticeStyle));
  clear->addStretch(1);
  form->addRow(clear);
  return page;
}

QWidget* RangesPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* row = new QHBoxLayout(page);
  // The grid gets stretch factor 1, so it takes the width the edit column leaves, but never less
  // than 360.
  auto* grid = Named<TDBGridEh>(page, "DBGridEh1");
  grid->setMinimumWidth(360);
  row->addWidget(grid, 1);
  auto* form = new QFormLayout;
  form->addRow(Text(page, "起始号"), Named<QLineEdit>(page, "SEdit"));
  form->addRow(Text(page, "终止号"), Named<QLineEdit>(page, "EEdit"));
  form->addRow(Text(page, "提示：终止号为空则自动则表示一直向下算号。", kNoticeStyle));
  form->addRow(Text(page, "上次使用的运单号："), Named<QLineEdit>(page, "LASTEdit"));
  auto* save = Named<QPushButton>(page, "SaveBtn");
  // Turning off auto-default keeps Enter in an edit from clicking this button.
  save->setAutoDefault(false);
  form->addRow(save);
  row->addLayout(form);
  return page;
}

QWidget* WeightPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  // Child widgets are parented to the group box, so they live and die with it.
  auto* update = new QGroupBox(QString::fromUtf8("更新重量数据"), page);
  auto* u = new QFormLayout(update);
  u->addRow(Named<QCheckBox>(update, "CB_ZL"));
  u->addRow(Text(update, "重量:"), Named<QLineEdit>(update, "ZLEdit"));
  u->addRow(Text(update, "提示：输入重量后，点击批量设置按钮时行更新数据", kNoticeStyle));
  column->addWidget(update);
  auto* def = new QGroupBox(QString::fromUtf8("默认重量设置"), page);
  auto* d = new QFormLayout(def);
  d->addRow(Text(def, "当重量为0时，默认重量:"), Named<QLineEdit>(def, "DefZLEdit"));
  // Not auto-default, so Enter in a weight edit does not save.
  auto* save = Named<QPushButton>(def, "SaveZLBtn");
  save->setAutoDefault(false);
  d->addRow(save);
  column->addWidget(def);
  column->addStretch(1);
  return page;
}

QWidget* GoodsPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* form = new QFormLayout(page);
  form->addRow(Text(page, "商品名称："), Named<QLineEdit>(page, "DSPNameEdit"));
  form->addRow(Text(page, "商品编码："), Named<QLineEdit>(page, "DSPBMEdit"));
  form->addRow(Text(page, "商品属性："), Named<QLineEdit>(page, "DSPAttEdit"));
  form->addRow(Text(page, "数量："), Named<QLineEdit>(page, "DSPSLEdit"));
  form->addRow(Text(page, "单价："), Named<QLineEdit>(page, "DSPDJEdit"));
  // A lone checkbox row spans both columns.
  form->addRow(Named<QCheckBox>(page, "DSPCheck"));
  return page;
}

QWidget* OtherPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* form = new QFormLayout(page);
  // The field list is left empty here.
  form->addRow(Text(page, "更新内容："), Named<QComboBox>(page, "FieldBox"));
  form->addRow(Text(page, "更新值："), Named<QLineEdit>(page, "FieldValueEdit"));
  return page;
}

}  // namespace

TSetPLDHForm::TSetPLDHForm(TSetPLDHFormState& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("SetPLDHForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* root = new QVBoxLayout(this);
  root->addWidget(Text(this, "批量修改或设置", "font-weight: bold; font-size: 14px; padding: 4px;"));
  root->addWidget(Text(this, "提示：运单号的设置仅针对于连续有规律性的号段。", kNoticeStyle));
  auto* pages = Named<QTabWidget>(this, "PageControl1");
  const auto& names = form.PageControl1.Pages();
  // Array order decides which page goes with which state page name: index 0 gets NumbersPage, and
  // index 4 gets OtherPage.
  QWidget* (*builders[])(QWidget*) = {NumbersPage, RangesPage, WeightPage, GoodsPage, OtherPage};
  // With three page names, only the first three builders run; with seven, the last two names get
  // no tab.
  for (size_t i = 0; i < names.size() && i < std::size(builders); ++i)
    pages->addTab(builders[i](pages), QString::fromStdString(names[i]));
  root->addWidget(pages, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Neither button is auto-default, so Enter never closes or applies the dialog by accident.
  for (const char* name : {"SetBtn", "CloseBtn"}) {
    auto* b = Named<QPushButton>(this, name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);
  // The result of findChild is dereferenced. Every kNumberEdits name must therefore match a
  // QLineEdit built on a page that was actually added above.
  for (const char* name : TSetPLDHFormState::kNumberEdits) findChild<QLineEdit*>(name)->installEventFilter(this);
  resize(640, 460);
}

// Only key presses on the filtered number edits reach here.
bool TSetPLDHForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const char32_t typed = scankit::TypedKey(*static_cast<QKeyEvent*>(event));
    // Keys without text (arrows, Delete) and Enter stay the edit's.
    if (typed != 0 && typed != U'\r' && !TSetPLDHFormState::NumberKeyPress(typed)) return true;
  }
  // For example, a letter that NumberKeyPress rejects returns true above and never reaches the
  // edit; a digit it accepts passes on.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
