#pragma once
// Stands in for the main window until it is built: closing it ends the
// program, and it takes the requests of later starts.
#include <QMainWindow>
#include <cstdint>
#include <string>

namespace quillo {

class TPlaceholderMainWindow : public QMainWindow {
 public:
  // exePath: the program folder with its trailing "/"; "Log" is made in it.
  explicit TPlaceholderMainWindow(std::string exePath);

  const std::string& LogPath() const { return logPath_; }

  // A request of a later start: come to the front; wParam 1 saves the
  // clipboard's text as "ClipCapture" in the Log folder (collecting it
  // comes with the collection engine).
  void WMAppRequest(std::int32_t wParam, std::int32_t lParam);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string logPath_;
};

}  // namespace quillo
