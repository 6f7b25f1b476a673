/*
 * Returns the installed clipboard, else one in-memory clipboard kept for every later call.
 */
#include "platform/ports/ClipboardPort.h"

namespace quillo {

ClipboardPort& Clipboard() {
  if (ClipboardPort* port = InstalledPort<ClipboardPort>()) return *port;
  static TMemoryClipboard own;
  return own;
}

}  // namespace quillo
