/*
 * Catches any exception that escapes an event's delivery, shows it through ReportException, and
 * reports the event as unhandled.
 */
#include "app/QuilloApplication.h"

#include "app/HandlerGuard.h"

namespace quillo {

bool QuilloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportException(std::current_exception());
    return false;
  }
}

}  // namespace quillo
