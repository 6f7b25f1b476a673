#pragma once
// The order list's search and help windows: TMoreSearForm (multi-condition
// search), TSearSubForm (detail search) and TSHelpForm (help), the views of
// their states in core/orderlist. The binder binds the controls; the span
// menu of the multi-condition search and the help's texts are built here.
#include <QDialog>

class QMenu;

namespace quillo {

class TMoreSearFormState;
class TSearSubFormState;
class TSHelpFormState;

class TMoreSearForm : public QDialog {
 public:
  TMoreSearForm(TMoreSearFormState& state, QWidget* parent = nullptr);
  QMenu* SpanMenu() const { return span_; }

 private:
  void RefreshSpanMenu();
  TMoreSearFormState& state_;
  QMenu* span_ = nullptr;
};

class TSearSubForm : public QDialog {
 public:
  explicit TSearSubForm(QWidget* parent = nullptr);
};

class TSHelpForm : public QDialog {
 public:
  explicit TSHelpForm(QWidget* parent = nullptr);
};

}  // namespace quillo
