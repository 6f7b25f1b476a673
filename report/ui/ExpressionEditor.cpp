/*
 * Runs the modal editor for an object's text or a bare expression: a plain-text edit sits beside a
 * read-only tree filled from BuildDictionaryTree. Each tree entry carries the text it inserts in
 * an extra item role. A double click on an entry goes through Insert, which drops the entry's
 * square brackets in expression mode. The check button runs CheckExpression on the current text,
 * shows the outcome in the label under the edit and, when an error comes with a position, moves
 * the cursor there. Text() reads the edit back after the dialog is accepted.
 */
#include "report/ui/ExpressionEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "report/DictionaryTree.h"
#include "report/ExpressionFunctions.h"
#include "report/ui/DialogParts.h"

namespace quillo {
namespace {

// Item data role that holds the text an entry inserts; an entry with an empty string there is
// refused by Insert.
constexpr int kInsertRole = Qt::UserRole + 1;

// Walks the nodes depth first, making top-level items when parent is null and child items
// otherwise, so the tree follows the nodes' nesting.
void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TDictionaryNode>& nodes) {
  for (const TDictionaryNode& node : nodes) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, kInsertRole, QString::fromStdString(node.insert));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // never editable
    AddNodes(item, tree, node.children);
  }
}

}  // namespace

TExpressionEditor::TExpressionEditor(const std::string& text, bool asText, const TReportDictionary& dictionary,
                                     const TReportTemplate* tmpl, QWidget* parent)
    : QDialog(parent), asText_(asText) {
  setObjectName("TExpressionEditor");
  setWindowTitle(asText ? "编辑文本" : "编辑表达式");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(640, 400);
  auto* layout = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("ExprEdit");
  edit_->setPlainText(QString::fromStdString(text));
  // Starts the cursor after the existing text, so a first insertion appends instead of landing at
  // the start.
  edit_->moveCursor(QTextCursor::End);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("DictionaryTree");
  tree_->setHeaderLabel("数据字典");
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AddNodes(nullptr, tree_, BuildDictionaryTree(dictionary, tmpl));
  // Opens only the top level, so the first-level entries show while deeper groups stay folded.
  tree_->expandToDepth(0);
  middle->addWidget(edit_, 3);
  middle->addWidget(tree_, 2);
  layout->addLayout(middle, 1);
  result_ = new QLabel(this);
  result_->setObjectName("CheckResult");
  result_->setWordWrap(true);
  layout->addWidget(result_);
  const TOkCancelRow buttons = MakeOkCancelRow(*this);
  auto* check = new QPushButton("语法检查", this);
  check->setObjectName("CheckBtn");
  buttons.row->insertWidget(0, check);
  buttons.ok->setDefault(false);  // Enter in the text is a new line
  layout->addLayout(buttons.row);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { Insert(item); });
  connect(check, &QPushButton::clicked, this, [this] { CheckBtnClick(); });
}

std::string TExpressionEditor::Text() const { return edit_->toPlainText().toStdString(); }

bool TExpressionEditor::Insert(QTreeWidgetItem* item) {
  QString insert = item ? item->data(0, kInsertRole).toString() : QString();
  // A null item, or an entry with no insert text, changes nothing and reports false.
  if (insert.isEmpty()) return false;
  // In a text, fields and variables need their brackets; in an expression not.
  if (!asText_ && insert.startsWith('[') && insert.endsWith(']')) insert = insert.mid(1, insert.size() - 2);
  // In expression mode an entry such as "[Total]" goes in as "Total"; in text mode it goes in
  // unchanged.
  edit_->insertPlainText(insert);
  edit_->setFocus();
  return true;
}

bool TExpressionEditor::CheckBtnClick() {
  const TExpressionCheck check = CheckExpression(Text(), asText_);
  if (check.ok) {
    result_->setText("语法正确");
    return true;
  }
  result_->setText("语法错误: " + QString::fromStdString(check.message));
  // A position of 0 or less leaves the cursor where it is; only the message is shown.
  if (check.position > 0) {
    // Positions count characters from 1; the cursor counts UTF-16 units.
    const std::string text = Text();
    // CharOffset turns the 0-based character index into a byte count of the UTF-8 text. Converting
    // that prefix back to QString gives its length in UTF-16 units, which is capped at the edit's
    // length before the cursor moves there.
    const size_t bytes = CharOffset(text, size_t(check.position - 1));
    QTextCursor cursor = edit_->textCursor();
    cursor.setPosition(std::min(int(QString::fromStdString(text.substr(0, bytes)).size()),
                                int(edit_->toPlainText().size())));
    edit_->setTextCursor(cursor);
    edit_->setFocus();
  }
  return false;
}

}  // namespace quillo
