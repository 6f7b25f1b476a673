#pragma once
// The download window TDownDDForm: the view of TDownDDFormState, built from
// resources/ui/DownDD.ui. It holds the two browsers DownWeb and DownYZWeb
// (small boxes behind the list until one is shown over it) and builds the
// form's handlers (integration/browser/DownDD.h) over them. A close during
// a run stops the run; the window closes when it has ended.
#include <QDialog>
#include <memory>

namespace Ui {
class DownDDForm;
}

namespace quillo {

class TDataModule1;
class TDownDDForm;
class TDownDDFormState;
class TQtWebBrowser;
class TWebCJForm;

class TDownDDWindow : public QDialog {
 public:
  TDownDDWindow(TDownDDFormState& state, QWidget* parent = nullptr);
  ~TDownDDWindow() override;

  TDownDDForm& Form() { return *form_; }
  TQtWebBrowser& DownWeb() { return *downWeb_; }
  TQtWebBrowser& DownYZWeb() { return *downYZWeb_; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceBrowsers();

  TDownDDFormState& state_;
  std::unique_ptr<Ui::DownDDForm> ui_;
  TQtWebBrowser* downWeb_ = nullptr;
  TQtWebBrowser* downYZWeb_ = nullptr;
  std::unique_ptr<TDownDDForm> form_;
};

// The collection browser window's download button opens the window modally
// over its shop user (installed at program start).
void InstallDownDDWindow(TDataModule1& dm);

}  // namespace quillo
