#pragma once
// The column-layout dialog TsetgridForm: the view of TsetgridFormState,
// built from resources/ui/setgrid.ui. Keys typed into WidthEdit and
// RowHeightEdit pass through the form's WidthEditKeyPress first.
#include <QDialog>
#include <memory>

namespace Ui {
class setgridForm;
}

namespace quillo {

class TsetgridFormState;

class TsetgridForm : public QDialog {
 public:
  TsetgridForm(TsetgridFormState& form, QWidget* parent = nullptr);
  ~TsetgridForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TsetgridFormState& form_;
  std::unique_ptr<Ui::setgridForm> ui_;
};

}  // namespace quillo
