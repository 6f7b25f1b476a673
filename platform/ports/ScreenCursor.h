#pragma once
// The program's screen cursor. Engine code asks for the wait cursor around
// long passes (filters); the window layer installs a handler that shows the
// requested shape. Without a handler only the current value is kept.
#include <functional>

namespace quillo {

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crSQLWait = -17;

TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);
// Installs the handler told of every change; returns the one it replaces.
std::function<void(TCursor)> SetScreenCursorHandler(std::function<void(TCursor)> handler);

}  // namespace quillo
