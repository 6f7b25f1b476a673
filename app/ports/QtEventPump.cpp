#include "app/ports/QtEventPump.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace quillo {

void TQtEventPump::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // A wait loops on this: a short sleep keeps it from spinning a core.
  QThread::msleep(2);
}

uint32_t TQtEventPump::GetTickCount() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

}  // namespace quillo
