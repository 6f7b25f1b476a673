// Compiled as platform_ports: the dataset model lies above the ports (the
// navigator asks through a prompt port), so its headers are not found.
#include "platform/ports/PromptPort.h"
#include "platform/data/DataSet.h"
