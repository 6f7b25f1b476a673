#pragma once
// The grid's find dialog: a text, the column to look in (or all columns)
// and whether case matters; "查找下一个" moves to the next row that has it.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quillo {

class TDBGridEh;

class TGridFindDialog : public QDialog {
 public:
  explicit TGridFindDialog(TDBGridEh& grid);

  QLineEdit* TextEdit() const { return text_; }
  QComboBox* ColumnBox() const { return column_; }
  QCheckBox* CaseBox() const { return matchCase_; }
  // Looks for the next row; tells the person when there is none.
  void FindNextClick();

 private:
  TDBGridEh& grid_;
  QLineEdit* text_;
  QComboBox* column_;
  QCheckBox* matchCase_;
};

}  // namespace quillo
