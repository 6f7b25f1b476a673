#pragma once
// The expression editor: the text of an object (or a bare expression such
// as a visible condition), the read-only dictionary tree beside it (a double
// click inserts the entry at the cursor) and a syntax check that puts the
// cursor on the error.
#include <QDialog>

#include "report/ReportDictionary.h"
#include "report/ReportTemplate.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillo {

class TExpressionEditor : public QDialog {
  Q_OBJECT
 public:
  TExpressionEditor(const std::string& text, bool asText, const TReportDictionary& dictionary,
                    const TReportTemplate* tmpl, QWidget* parent = nullptr);

  std::string Text() const;
  QTreeWidget& Tree() { return *tree_; }
  // Inserts what the tree item stands for; false for a group.
  bool Insert(QTreeWidgetItem* item);
  // Shows the result under the text; true when the text compiles.
  bool CheckBtnClick();

 private:
  bool asText_;
  QPlainTextEdit* edit_;
  QTreeWidget* tree_;
  QLabel* result_;
};

}  // namespace quillo
