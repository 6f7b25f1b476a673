#pragma once
// The process entry: a second start hands its request to the running
// instance and ends; the first start runs the program.

namespace quillo {

int ProgramEntry(int argc, char** argv);

}  // namespace quillo
