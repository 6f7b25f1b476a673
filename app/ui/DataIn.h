#pragma once
// The order import window TDataInForm: the view of TDataInFormState, built
// from resources/ui/DataIn.ui. The two notebooks get their tab rows here;
// a press on a rule row runs the form's GZListMouseDown.
#include <QDialog>
#include <memory>

namespace Ui {
class DataInForm;
}

namespace quillo {

class TDataInFormState;

class TDataInForm : public QDialog {
 public:
  TDataInForm(TDataInFormState& form, QWidget* parent = nullptr);
  ~TDataInForm() override;

 private:
  TDataInFormState& form_;
  std::unique_ptr<Ui::DataInForm> ui_;
};

}  // namespace quillo
