/*
 * Builds the grid's find dialog and runs its search. The constructor fills the column list with an
 * "all columns" entry that carries -1, then one entry per visible column that carries that
 * column's layout index, and preselects the grid's current column if it is listed. Each click on
 * the default button goes through FindNextClick. That method passes the text, the selected entry's
 * data and the case flag to the grid's FindNext, and tells the person when nothing is found.
 */
#include "app/grid/GridFindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/HandlerGuard.h"
#include "app/grid/DBGridEh.h"
#include "platform/data/DBGridState.h"
#include "platform/ports/PromptPort.h"

namespace quillo {

TGridFindDialog::TGridFindDialog(TDBGridEh& grid) : QDialog(&grid), grid_(grid) {
  setObjectName("GridFindDialog");
  setWindowTitle("查找");
  text_ = new QLineEdit(this);
  text_->setObjectName("FindEdit");
  column_ = new QComboBox(this);
  column_->setObjectName("ColumnBox");
  column_->addItem("全部列", -1);
  if (const TDBGridState* state = grid.State())
    for (int i : state->Layout().VisibleColumns())
      column_->addItem(QString::fromStdString(state->Layout().Columns[size_t(i)].Caption()), i);
  if (grid.currentIndex().isValid()) {
    // findData matches the layout index stored as item data. A current column that is not in the
    // list gives -1, which leaves "全部列" selected.
    const int at = column_->findData(grid.currentIndex().column());
    if (at >= 0) column_->setCurrentIndex(at);
  }
  matchCase_ = new QCheckBox("区分大小写", this);
  matchCase_->setObjectName("CaseBox");
  auto* find = new QPushButton("查找下一个", this);
  find->setObjectName("FindNextBtn");
  find->setDefault(true);
  auto* close = new QPushButton("关闭", this);
  close->setObjectName("CloseBtn");

  auto* form = new QFormLayout;
  form->addRow("查找内容:", text_);
  form->addRow("查找范围:", column_);
  form->addRow(QString(), matchCase_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(find);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(find, &QPushButton::clicked, this, Guarded([this] { FindNextClick(); }));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TGridFindDialog::FindNextClick() {
  const QString text = text_->text();
  // An empty text neither searches nor shows a message.
  if (text.isEmpty()) return;
  if (!grid_.FindNext(text, column_->currentData().toInt(), matchCase_->isChecked()))
    Prompts().MessageBox("找不到“" + text.toStdString() + "”", "提示", MB_OK | MB_ICONINFORMATION);
}

}  // namespace quillo
