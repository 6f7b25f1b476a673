#pragma once
// The pack reader's questions, errors and event runs as the program's user
// interface answers them (prompt port, modeless port).
#include "integration/print/TemplatePacks.h"

namespace quillo {

TPackReaderUi ProgramPackReaderUi();

}  // namespace quillo
