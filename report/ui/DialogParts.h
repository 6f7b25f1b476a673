#pragma once
// Pieces the report windows' dialogs share: the OK and Cancel row, and a
// line edit with a "..." button that opens the expression editor.
#include <QHBoxLayout>

class QDialog;
class QLineEdit;
class QPushButton;

namespace quillo {

struct TOkCancelRow {
  QHBoxLayout* row;
  QPushButton* ok;      // "确定", OKBtn; accepts unless the caller connects it itself
  QPushButton* cancel;  // "取消", CancelBtn; rejects
};
// The row right-aligned; okAccepts false leaves OK's click to the caller.
TOkCancelRow MakeOkCancelRow(QDialog& dialog, bool okAccepts = true);

struct TExpressionRow {
  QWidget* row;
  QLineEdit* edit;
  QPushButton* button;
};
TExpressionRow MakeExpressionRow(const char* editName, const char* buttonName, QWidget* parent = nullptr);

}  // namespace quillo
