#pragma once
// Stands in for the main window until it is built: closing it ends the
// program, and it takes the requests of later starts.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <string>

namespace quillo {

class TPlaceholderMainWindow : public QMainWindow {
 public:
  // exePath: the program folder with its trailing "/"; "Log" is made in it.
  explicit TPlaceholderMainWindow(std::string exePath);

  const std::string& LogPath() const { return logPath_; }

  // What collects the clipboard's capture (the data module's GetHtml).
  void SetCollect(std::function<void()> collect) { collect_ = std::move(collect); }

  // A request of a later start: come to the front; wParam 1 saves the
  // clipboard's text as "ClipCapture" in the Log folder and collects it.
  void WMAppRequest(std::int32_t wParam, std::int32_t lParam);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string logPath_;
  std::function<void()> collect_;
};

}  // namespace quillo
