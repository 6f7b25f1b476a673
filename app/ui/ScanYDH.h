#pragma once
// The state-scan window TScanYDHForm: the view of TScanYDHFormState. Enter
// in the number edit scans; a double click on the header plays the
// not-found sound.
#include <QDialog>

namespace quillo {

class TScanYDHFormState;

class TScanYDHForm : public QDialog {
 public:
  TScanYDHForm(TScanYDHFormState& form, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TScanYDHFormState& form_;
};

}  // namespace quillo
