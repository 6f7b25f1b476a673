#pragma once
// The batch-modify window TSetPLDHForm: the view of TSetPLDHFormState, its
// five pages on a tab widget. The number edits take only number keys.
#include <QDialog>

namespace quillo {

class TSetPLDHFormState;

class TSetPLDHForm : public QDialog {
 public:
  TSetPLDHForm(TSetPLDHFormState& form, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSetPLDHFormState& form_;
};

}  // namespace quillo
