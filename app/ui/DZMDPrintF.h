#pragma once
// The e-waybill account window TDZMDPrintForm: the view of
// TDZMDPrintFormState, built from resources/ui/DZMDPrintF.ui (objectNames are
// the control names, Notebook1's pages ST, YTO and ZTO in that order). The
// dialog port binds it to the state and runs it.
#include <QDialog>
#include <memory>

namespace Ui {
class DZMDPrintForm;
}

namespace quillo {

class TDZMDPrintForm : public QDialog {
 public:
  explicit TDZMDPrintForm(QWidget* parent = nullptr);
  ~TDZMDPrintForm() override;

 private:
  std::unique_ptr<Ui::DZMDPrintForm> ui_;
};

}  // namespace quillo
