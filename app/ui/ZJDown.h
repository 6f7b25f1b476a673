#pragma once
// The download window TZJDownForm: the view of TZJDownFormState, built from
// resources/ui/ZJDown.ui. Frameless, on top, centred on the desktop; the
// modeless port shows it while the form downloads.
#include <QDialog>
#include <memory>

namespace Ui {
class ZJDownForm;
}

namespace quillo {

class TZJDownFormState;

class TZJDownForm : public QDialog {
 public:
  TZJDownForm(TZJDownFormState& state, QWidget* parent = nullptr);
  ~TZJDownForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TZJDownFormState& state_;
  std::unique_ptr<Ui::ZJDownForm> ui_;
};

}  // namespace quillo
