#pragma once
// Every event handler of the user interface runs through one guard: EAbort
// ends the handler silently; any other exception is shown in a message box
// (the application's title as caption) and the program goes on.
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace quillo {

void RunGuarded(const std::function<void()>& handler) noexcept;

// Shows an exception caught elsewhere (the application's last net) as the guard does.
void ReportException(std::exception_ptr error) noexcept;

// A handler wrapped for connecting to a signal: Guarded([this] { OKBtnClick(); }).
// A handler that takes no arguments ignores the signal's.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    RunGuarded([&] {
      if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    });
  };
}

}  // namespace quillo
