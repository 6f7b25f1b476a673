#pragma once
// The shared progress window: its title, an optional prompt line, a bar and
// an optional stop button. It is application-modal, so the other windows
// take no input while it shows. The close box stops like the stop button
// when there is one, and does nothing otherwise.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillo {

class TProgressDialog : public QDialog {
 public:
  TProgressDialog();

  // Shows the window afresh with the bar at 0 of max.
  void Open(const QString& title, const QString& prompt, int max, bool stopButton);
  void SetPosition(int position);
  int Position() const;
  QPushButton* StopButton() const { return stop_; }
  QLabel* Prompt() const { return prompt_; }

  // Runs when the user stops; the window has closed itself by then.
  std::function<void()> OnStop;

 protected:
  void reject() override;  // Escape and the close box

 private:
  void Stop();
  QLabel* prompt_;
  QProgressBar* bar_;
  QPushButton* stop_;
};

}  // namespace quillo
