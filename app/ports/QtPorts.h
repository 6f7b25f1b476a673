#pragma once
// Installs the Qt side of every port for the life of this object and puts
// back what was installed before: prompts, modal windows, file dialogs,
// clipboard, notices, printers, the progress window, timers and the screen
// cursor.
#include <functional>
#include <memory>

#include "platform/ports/ScreenCursor.h"

namespace quillo {

class PromptPort;
class DialogPort;
class FileDialogPort;
class ClipboardPort;
class NoticePort;
class PrinterPort;
class ProgressPort;
class ModelessPort;
class QtDialogs;

class TQtPorts {
 public:
  TQtPorts();
  ~TQtPorts();
  TQtPorts(const TQtPorts&) = delete;
  TQtPorts& operator=(const TQtPorts&) = delete;

  // Where the windows shown through the dialog port are registered.
  QtDialogs& Dialogs();

 private:
  struct Ports;
  std::unique_ptr<Ports> ports_;
  PromptPort* previousPrompts_;
  DialogPort* previousDialogs_;
  FileDialogPort* previousFileDialogs_;
  ClipboardPort* previousClipboard_;
  NoticePort* previousNotices_;
  PrinterPort* previousPrinters_;
  ProgressPort* previousProgress_;
  ModelessPort* previousModeless_;
  std::function<void(TCursor)> previousCursorHandler_;
};

// The screen cursor's handler: the wait shapes as the application's override cursor.
void ShowScreenCursor(TCursor cursor);

}  // namespace quillo
