#pragma once
// The duplicate-order prompt TSaveTXForm: the view of TSaveTXFormState,
// built from resources/ui/SaveTX.ui; a fixed window with only the close box,
// centred on the desktop.
#include <QDialog>
#include <memory>

namespace Ui {
class SaveTXForm;
}

namespace quillo {

class TSaveTXForm : public QDialog {
 public:
  explicit TSaveTXForm(QWidget* parent = nullptr);
  ~TSaveTXForm() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::SaveTXForm> ui_;
};

}  // namespace quillo
