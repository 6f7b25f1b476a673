#pragma once
// The first-waybill-number window TInputKDDHForm: the view of
// TInputKDDHFormState, built from resources/ui/InputKDDH.ui. The number edit
// takes only the keys the state lets through, Enter clicks OK, and "[定义]"
// is clicked like a link.
#include <QDialog>
#include <memory>

namespace Ui {
class InputKDDHForm;
}

namespace quillo {

class TInputKDDHFormState;

class TInputKDDHForm : public QDialog {
 public:
  TInputKDDHForm(TInputKDDHFormState& form, QWidget* parent = nullptr);
  ~TInputKDDHForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TInputKDDHFormState& form_;
  std::unique_ptr<Ui::InputKDDHForm> ui_;
};

}  // namespace quillo
