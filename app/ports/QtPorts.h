#pragma once
// Installs the Qt side of every port for the life of this object and puts
// back what was installed before: prompts, file dialogs, clipboard, notices,
// timers and the screen cursor.
#include <functional>
#include <memory>

#include "platform/ScreenCursor.h"

namespace quillo {

class PromptPort;
class FileDialogPort;
class ClipboardPort;
class NoticePort;

class TQtPorts {
 public:
  TQtPorts();
  ~TQtPorts();
  TQtPorts(const TQtPorts&) = delete;
  TQtPorts& operator=(const TQtPorts&) = delete;

 private:
  struct Ports;
  std::unique_ptr<Ports> ports_;
  PromptPort* previousPrompts_;
  FileDialogPort* previousFileDialogs_;
  ClipboardPort* previousClipboard_;
  NoticePort* previousNotices_;
  std::function<void(TCursor)> previousCursorHandler_;
};

// The screen cursor's handler: the wait shapes as the application's override cursor.
void ShowScreenCursor(TCursor cursor);

}  // namespace quillo
