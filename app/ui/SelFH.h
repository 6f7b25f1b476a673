#pragma once
// The batch-shipping window TSelFHForm: the view of TSelFHFormState
// (integration/browser/SelFHForm.h). It owns the hidden WebEngine browser
// FHTempWeb the run works in; a double click on the header shows it over
// the grid and hides it again. Closing during a run stops the run first.
#include <QDialog>
#include <memory>

namespace Ui {
class SelFHForm;
}

namespace quillo {

class TQtWebBrowser;
class TSelFHFormState;

class TSelFHForm : public QDialog {
 public:
  TSelFHForm(TSelFHFormState& form, QWidget* parent = nullptr);
  ~TSelFHForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void BuildMenu();
  TSelFHFormState& form_;
  std::unique_ptr<Ui::SelFHForm> ui_;
  TQtWebBrowser* browser_ = nullptr;
};

}  // namespace quillo
