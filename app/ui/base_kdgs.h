#pragma once
// The courier table window Tbase_kdgsForm: the view of Tbase_kdgsFormState,
// built from resources/ui/base_kdgs.ui. The dialog port binds it to the
// state and runs it.
#include <QDialog>
#include <memory>

namespace Ui {
class base_kdgsForm;
}

namespace quillo {

class Tbase_kdgsForm : public QDialog {
 public:
  explicit Tbase_kdgsForm(QWidget* parent = nullptr);
  ~Tbase_kdgsForm() override;

 private:
  std::unique_ptr<Ui::base_kdgsForm> ui_;
};

}  // namespace quillo
