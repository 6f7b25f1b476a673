#pragma once
// The program's title: the caption of the messages the program shows in its
// own name (an error that escapes a handler).

namespace quillo {

inline constexpr const char* kApplicationTitle = "沃岚快递单打印系统";

}  // namespace quillo
