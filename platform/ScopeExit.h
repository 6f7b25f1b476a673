#pragma once
// Runs an action when the scope ends, also when it ends by an exception: for
// a state that must be put back on every way out (events attached again, a
// busy flag cleared, a window reference cleared).
//
//   dataSet.DisableControls();
//   ScopeExit enable([&] { dataSet.EnableControls(); });
#include <utility>

namespace quillo {

template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    try {
      action_();
    } catch (...) {
      // putting the state back must not mask the error that ended the scope
    }
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

}  // namespace quillo
