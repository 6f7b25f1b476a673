#pragma once
// Starting other programs without a shell: a command line is split into
// arguments by the platform's quoting rules and run directly, so no text in
// it is ever interpreted by a shell. Started programs inherit no open files
// but the standard streams.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Blanks separate arguments; double quotes group; a backslash escapes a quote
// only when it stands before one (2n backslashes + quote: n backslashes and
// the quote groups; 2n+1: n backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Runs argv[0] (looked up in PATH when it has no "/") and waits for it
// without time limit. The exit code, 128 + the signal for a program ended by
// a signal, or -1 when it could not be started (nothing is waited for then).
int RunProcessAndWait(const std::vector<std::string>& argv);

// Starts the program and returns at once; its end is collected in the
// background. False when it could not be started.
bool StartProcess(const std::vector<std::string>& argv);

}  // namespace quillo
