#include "app/ports/QtNotices.h"

#include <QApplication>

#include "app/ports/SlidingMessage.h"

namespace quillo {

// The program carries no sound resources, so every named sound is the default one.
void QtNotices::PlaySound(const std::string& /*name*/) { QApplication::beep(); }

void QtNotices::ShowSlidingMessage(const std::string& text, int seconds) {
  TSlidingMessage::Show(QString::fromStdString(text), seconds);
}

}  // namespace quillo
