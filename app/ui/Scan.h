#pragma once
// The waybill-entry window TScanForm: the view of TScanFormState. Enter in
// the number edit stores and moves on; Up and Down move without storing.
#include <QDialog>

namespace quillo {

class TScanFormState;

class TScanForm : public QDialog {
 public:
  TScanForm(TScanFormState& form, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TScanFormState& form_;
};

}  // namespace quillo
