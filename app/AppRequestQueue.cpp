/*
 * Post appends a request and calls Resume, which runs waiting requests front first, one at a time,
 * while no handler runs and the busy test says no.
 */
#include "app/AppRequestQueue.h"

namespace quillo {

void TAppRequestQueue::Post(TAppRequest request) {
  waiting_.push_back(request);
  Resume();
}

void TAppRequestQueue::Resume() {
  while (!waiting_.empty() && !Busy()) {
    const TAppRequest request = waiting_.front();
    waiting_.pop_front();
    running_ = true;
    // Clears running_ even when the handler throws, so the queue does not stay blocked.
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    handler_(request);
  }
}

}  // namespace quillo
