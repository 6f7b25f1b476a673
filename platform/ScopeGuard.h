#pragma once
// Work that must run when a scope ends, written where the change it undoes is
// made:
//
//   const std::string old = indexName_;
//   indexName_ = value;
//   auto restore = OnScopeFailure([&] { indexName_ = old; });   // only if an error passes
//   auto unlock = AtScopeExit([&] { UnlockSession(); });       // always
//
// The guarded work runs while an error is on its way out, so an error it
// raises itself is dropped: the first error is the one reported.
#include <exception>
#include <utility>

namespace quillo {

template <class F, bool OnFailureOnly>
class TScopeGuard {
 public:
  explicit TScopeGuard(F work) : work_(std::move(work)), errors_(std::uncaught_exceptions()) {}
  ~TScopeGuard() {
    if (dismissed_ || (OnFailureOnly && std::uncaught_exceptions() <= errors_)) return;
    try {
      work_();
    } catch (...) {
      // see above: the error already passing is the one to report
    }
  }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

  // The work is not needed any more.
  void Dismiss() { dismissed_ = true; }

 private:
  F work_;
  int errors_;
  bool dismissed_ = false;
};

template <class F>
[[nodiscard]] TScopeGuard<F, false> AtScopeExit(F work) {
  return TScopeGuard<F, false>(std::move(work));
}

template <class F>
[[nodiscard]] TScopeGuard<F, true> OnScopeFailure(F work) {
  return TScopeGuard<F, true>(std::move(work));
}

}  // namespace quillo
