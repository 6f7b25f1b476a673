/*
 * Keeps the current cursor and an optional change handler in function-local statics shared by the
 * three functions.
 */
#include "platform/ports/ScreenCursor.h"

#include <utility>

namespace quillo {
namespace {

TCursor& Current() {
  static TCursor cursor = crDefault;
  return cursor;
}

std::function<void(TCursor)>& Handler() {
  static std::function<void(TCursor)> handler;
  return handler;
}

}  // namespace

TCursor ScreenCursor() { return Current(); }

void SetScreenCursor(TCursor cursor) {
  // The value is stored before the handler runs, so a handler that reads ScreenCursor sees the new
  // shape.
  Current() = cursor;
  if (Handler()) Handler()(cursor);
}

std::function<void(TCursor)> SetScreenCursorHandler(std::function<void(TCursor)> handler) {
  // Returning the replaced handler lets a caller put it back afterwards.
  return std::exchange(Handler(), std::move(handler));
}

}  // namespace quillo
