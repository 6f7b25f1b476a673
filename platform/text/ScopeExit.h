#pragma once
// Work that must run when a scope ends, written where the change it undoes is
// made: ScopeExit runs on every way out (a state that must be put back: events
// attached again, a busy flag cleared, a window reference cleared),
// ScopeFailure only when an error ends the scope (a step undone because the
// operation failed).
//
//   dataSet.DisableControls();
//   ScopeExit enable([&] { dataSet.EnableControls(); });
//
//   indexName_ = value;
//   ScopeFailure restore([&] { indexName_ = old; });
//
// The work runs while an error may be on its way out, so an error it raises
// itself is dropped: the first error is the one reported.
#include <exception>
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

template <class Action>
class ScopeFailure {
 public:
  explicit ScopeFailure(Action action) : action_(std::move(action)), errors_(std::uncaught_exceptions()) {}
  ~ScopeFailure() {
    if (std::uncaught_exceptions() <= errors_) return;
    try {
      action_();
    } catch (...) {
      // the error that ended the scope is the one to report
    }
  }
  ScopeFailure(const ScopeFailure&) = delete;
  ScopeFailure& operator=(const ScopeFailure&) = delete;

 private:
  Action action_;
  int errors_;
};

}  // namespace quillo
