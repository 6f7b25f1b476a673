#pragma once
// The item statistics window THBTJForm: the view of THBTJFormState, built
// from resources/ui/HBTJ.ui. The menu arrow pops up the main window's
// report menu, filled with the "HBTJR" reports, at the arrow's top-left.
#include <QDialog>
#include <memory>

class QMenu;

namespace Ui {
class HBTJForm;
}

namespace quillo {

class TDataModule1;
class THBTJFormState;

class THBTJForm : public QDialog {
 public:
  THBTJForm(THBTJFormState& form, TDataModule1& dm, QWidget* parent = nullptr);
  ~THBTJForm() override;

 private:
  void PopUpPrintMenu();
  THBTJFormState& form_;
  TDataModule1& dm_;
  std::unique_ptr<Ui::HBTJForm> ui_;
  QMenu* printMenu_ = nullptr;
};

}  // namespace quillo
