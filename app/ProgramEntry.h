#pragma once
// The process entry: a second start hands its request to the running
// instance and ends; the first start runs the program.

namespace quillo {

inline constexpr const char* kApplicationTitle = "沃岚快递单打印系统";

int ProgramEntry(int argc, char** argv);

}  // namespace quillo
