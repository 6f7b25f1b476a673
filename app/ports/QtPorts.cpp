/*
 * Owns one Qt implementation of each port and installs them, keeping whatever each install call
 * returned. The constructor installs them in member declaration order. The destructor clears the
 * timer factory, resets the cursor and puts the previous ports back in reverse order. QtModeless
 * is built on the dialogs member, so it uses the window factories registered through Dialogs().
 */
#include "app/ports/QtPorts.h"

#include <QApplication>
#include <QCursor>

#include "app/ports/QtClipboard.h"
#include "app/ports/QtDialogs.h"
#include "app/ports/QtFileDialogs.h"
#include "app/ports/QtModeless.h"
#include "app/ports/QtNotices.h"
#include "app/ports/QtPrinters.h"
#include "app/ports/QtProgress.h"
#include "app/ports/QtPrompts.h"
#include "app/ports/QtTimer.h"

namespace quillo {

struct TQtPorts::Ports {
  QtPrompts prompts;
  QtDialogs dialogs;
  QtFileDialogs fileDialogs;
  QtClipboard clipboard;
  QtNotices notices;
  QtPrinters printers;
  QtProgress progress;
  // Declared after dialogs, so the reference binds to an already constructed member.
  QtModeless modeless{dialogs};
};

void ShowScreenCursor(TCursor cursor) {
  // Records whether this function pushed an override cursor, so each call pops its own before
  // pushing a new one and overrides never pile up.
  static bool overridden = false;
  if (overridden) QApplication::restoreOverrideCursor();
  overridden = cursor != crDefault;
  if (!overridden) return;
  QApplication::setOverrideCursor(
      QCursor(cursor == crSQLWait ? Qt::BusyCursor : cursor == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor));
}

TQtPorts::TQtPorts()
    : ports_(std::make_unique<Ports>()),
      previousPrompts_(SetPromptPort(&ports_->prompts)),
      previousDialogs_(InstallPort<DialogPort>(&ports_->dialogs)),
      previousFileDialogs_(InstallPort<FileDialogPort>(&ports_->fileDialogs)),
      previousClipboard_(InstallPort<ClipboardPort>(&ports_->clipboard)),
      previousNotices_(InstallPort<NoticePort>(&ports_->notices)),
      previousPrinters_(InstallPort<PrinterPort>(&ports_->printers)),
      previousProgress_(InstallPort<ProgressPort>(&ports_->progress)),
      previousModeless_(InstallPort<ModelessPort>(&ports_->modeless)),
      previousCursorHandler_(SetScreenCursorHandler(ShowScreenCursor)) {
  SetTimerFactory(CreateQtTimer);
}

TQtPorts::~TQtPorts() {
  SetTimerFactory({});
  // Resetting to crDefault while ShowScreenCursor is still the handler pops any override it left.
  SetScreenCursor(crDefault);
  SetScreenCursorHandler(std::move(previousCursorHandler_));
  InstallPort<ModelessPort>(previousModeless_);
  InstallPort<ProgressPort>(previousProgress_);
  InstallPort<PrinterPort>(previousPrinters_);
  InstallPort<NoticePort>(previousNotices_);
  InstallPort<ClipboardPort>(previousClipboard_);
  InstallPort<FileDialogPort>(previousFileDialogs_);
  InstallPort<DialogPort>(previousDialogs_);
  SetPromptPort(previousPrompts_);
}

QtDialogs& TQtPorts::Dialogs() { return ports_->dialogs; }

}  // namespace quillo
