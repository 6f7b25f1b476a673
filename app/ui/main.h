#pragma once
// The main window TMainForm: the view of TMainFormState, built from
// resources/ui/main.ui (objectNames are the control names) and bound by the
// binder; its handlers are TMainFormHandlers (app/forms/MainFormHandlers.h).
// It is created before the data module, lives for the whole run, and
// closing it ends the program whatever other windows are open. It takes the
// requests of later starts (WMAppRequest).
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppRequestQueue.h"
#include "app/forms/MainFormHandlers.h"
#include "core/state/MainFormState.h"
#include "core/state/ProgramState.h"

class QMenu;
class QTextBrowser;

namespace Ui {
class MainForm;
}

namespace quillo {

class TDataModule1;
class TFormBinder;

inline constexpr int kGTimerInterval = 10000;

// Shows HTML text in a browser control at once (nothing to wait for).
void WBLoadHTML(QTextBrowser& browser, const std::string& html);

class TMainForm : public QMainWindow {
 public:
  // Runs FormCreate: exePath is the program folder with its trailing "/",
  // runParam the first command-line argument. Sets program.CloseMainForm.
  TMainForm(TProgramState& program, TMainFormState& state, std::string exePath, std::string runParam);
  ~TMainForm() override;

  TMainFormState& State() const { return state_; }
  TMainFormHandlers& Handlers() { return handlers_; }
  // The data module, created after the window; the window shows only once
  // it is set. Requests wait while it saves or collects an order.
  void SetDataModule(TDataModule1* dataModule);

  // A request of a later start: runs now, or, while a request, an order save
  // or a collection runs, after it, in order (during other modal windows it
  // runs at once).
  void PostAppRequest(TAppRequest request);
  const TAppRequestQueue& Requests() const { return requests_; }

  // A request of a later start or of the plug-in client: comes to the front,
  // then TMainFormHandlers::WMAppRequest.
  void WMAppRequest(int32_t wParam, int32_t lParam);

  // What the program does at first show (TMainFormHandlers::FormShow).
  void FormShow();
  // The one-shot help timer's tick: the help page into WebB1.
  void GTimerTimer();
  QTimer& GTimer() { return gTimer_; }
  // The report menu as it pops up at the arrow button.
  QMenu* PrintMenu() const { return printMenu_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BringToFront();
  void PrintMenuButtonClick();
  void RebuildPrintMenu();

  TProgramState& program_;
  TMainFormState& state_;
  TMainFormHandlers handlers_;
  std::unique_ptr<Ui::MainForm> ui_;
  std::unique_ptr<TFormBinder> binder_;
  TAppRequestQueue requests_;
  QTimer resume_;  // looks again at the requests held back by busy work
  QTimer gTimer_;
  QMenu* printMenu_ = nullptr;
  bool shown_ = false;
};

}  // namespace quillo
