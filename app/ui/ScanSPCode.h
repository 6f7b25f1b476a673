#pragma once
// The pick-checking window TScanSPCodeForm: the view of
// TScanSPCodeFormState. Enter in the code edit scans, the range edits take
// digits and backspace only, entering the code edit saves a range being
// edited, and a double click on the header plays the not-found sound.
#include <QDialog>

namespace quillo {

class TScanSPCodeFormState;

class TScanSPCodeForm : public QDialog {
 public:
  TScanSPCodeForm(TScanSPCodeFormState& form, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TScanSPCodeFormState& form_;
};

}  // namespace quillo
