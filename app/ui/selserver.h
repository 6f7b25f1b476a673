#pragma once
// TselserverForm ("选择服务器"): the view of the update-server chooser. The
// radio buttons are made as the form's FormShow makes their states, at the
// places the form gives.
#include <QDialog>

namespace quillo {

class TselserverForm;

class TselserverView : public QDialog {
 public:
  TselserverView(TselserverForm& form, QWidget* parent = nullptr);
  ~TselserverView() override;

 private:
  TselserverForm& form_;
};

}  // namespace quillo
