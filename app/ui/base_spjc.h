#pragma once
// The product short-name window Tbase_spjcForm: the view of
// Tbase_spjcFormState, built from resources/ui/base_spjc.ui. Enter in the
// keyword edit searches; the grid's pop-up menu and its shortcuts run the
// state's items.
#include <QDialog>
#include <memory>

namespace Ui {
class base_spjcForm;
}

namespace quillo {

class Tbase_spjcFormState;

class Tbase_spjcForm : public QDialog {
 public:
  Tbase_spjcForm(Tbase_spjcFormState& form, QWidget* parent = nullptr);
  ~Tbase_spjcForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Tbase_spjcFormState& form_;
  std::unique_ptr<Ui::base_spjcForm> ui_;
};

}  // namespace quillo
