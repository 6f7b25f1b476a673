#include "app/ports/QtPorts.h"

#include <QApplication>
#include <QCursor>

#include "app/ports/QtClipboard.h"
#include "app/ports/QtFileDialogs.h"
#include "app/ports/QtNotices.h"
#include "app/ports/QtPrompts.h"
#include "app/ports/QtTimer.h"

namespace quillo {

struct TQtPorts::Ports {
  QtPrompts prompts;
  QtFileDialogs fileDialogs;
  QtClipboard clipboard;
  QtNotices notices;
};

void ShowScreenCursor(TCursor cursor) {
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
      previousFileDialogs_(InstallPort<FileDialogPort>(&ports_->fileDialogs)),
      previousClipboard_(InstallPort<ClipboardPort>(&ports_->clipboard)),
      previousNotices_(InstallPort<NoticePort>(&ports_->notices)),
      previousCursorHandler_(SetScreenCursorHandler(ShowScreenCursor)) {
  SetTimerFactory(CreateQtTimer);
}

TQtPorts::~TQtPorts() {
  SetTimerFactory({});
  SetScreenCursor(crDefault);
  SetScreenCursorHandler(std::move(previousCursorHandler_));
  InstallPort<NoticePort>(previousNotices_);
  InstallPort<ClipboardPort>(previousClipboard_);
  InstallPort<FileDialogPort>(previousFileDialogs_);
  SetPromptPort(previousPrompts_);
}

}  // namespace quillo
