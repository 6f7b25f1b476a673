/*
 * Forwards sounds and sliding messages to the installed notice port; with none installed, each
 * call does nothing and raises nothing.
 */
#include "platform/ports/NoticePorts.h"

namespace quillo {

void PlaySound(const std::string& name) {
  if (NoticePort* port = InstalledPort<NoticePort>()) port->PlaySound(name);
}

void ShowSlidingMessage(const std::string& text, int seconds) {
  if (NoticePort* port = InstalledPort<NoticePort>()) port->ShowSlidingMessage(text, seconds);
}

}  // namespace quillo
