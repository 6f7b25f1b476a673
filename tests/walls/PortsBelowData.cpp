// Compiled as platform_ports: its own headers and those of the libraries it
// links are found.
#include "platform/controls/FormState.h"
#include "platform/files/AtomicFileWrite.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/DateTime.h"
