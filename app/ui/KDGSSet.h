#pragma once
// The courier-rule window TKDGSSetForm: the view of TKDGSSetFormState,
// built from resources/ui/KDGSSet.ui. While the rules are applied the
// window keeps painting and refuses its close box and Escape.
#include <QDialog>
#include <memory>

namespace Ui {
class KDGSSetForm;
}

namespace quillo {

class TKDGSSetFormState;

class TKDGSSetForm : public QDialog {
 public:
  TKDGSSetForm(TKDGSSetFormState& form, QWidget* parent = nullptr);
  ~TKDGSSetForm() override;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TKDGSSetFormState& form_;
  std::unique_ptr<Ui::KDGSSetForm> ui_;
};

}  // namespace quillo
