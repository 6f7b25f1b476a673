/*
 * A minimal main window that shows the program title and makes the Log folder at start. It answers
 * a later start's request by coming to the front. For request 1 it also logs the clipboard text
 * and calls the collect callback. It quits the application once its own close is accepted.
 */
#include "app/ui/PlaceholderMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <filesystem>

#include "app/ProgramEntry.h"
#include "core/LogFiles.h"
#include "platform/ClipboardPort.h"

namespace quillo {

TPlaceholderMainWindow::TPlaceholderMainWindow(std::string exePath) : logPath_(exePath + "Log/") {
  setObjectName("MainForm");
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  auto* label = new QLabel(QString::fromUtf8(kApplicationTitle), this);
  label->setAlignment(Qt::AlignCenter);
  setCentralWidget(label);
  resize(574, 441);
  std::error_code ec;
  // The error_code overload does not throw, and an existing folder is not an error.
  std::filesystem::create_directories(logPath_, ec);
}

void TPlaceholderMainWindow::WMAppRequest(std::int32_t wParam, std::int32_t /*lParam*/) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (wParam != 1) return;
  WriteLogFile(logPath_, "ClipCapture", Clipboard().AsText());
  if (collect_) collect_();
}

void TPlaceholderMainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // The program ends with its main window, whatever other windows are open.
  if (event->isAccepted()) QCoreApplication::quit();
}

}  // namespace quillo
