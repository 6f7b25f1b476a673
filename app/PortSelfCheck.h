#pragma once
// The start-up self-check: every port the running program reaches must have
// its implementation installed before the first window shows, so a missing
// one is found at start and not at the first use of a rare feature (a
// courier call answering "no HTTP client installed").
#include <string>
#include <vector>

namespace quillo {

// The names of the ports with nothing installed, in a fixed order; empty
// when the program is wired completely.
std::vector<std::string> MissingProgramPorts();

}  // namespace quillo
