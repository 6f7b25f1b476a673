#pragma once
// Runs the requests of second starts one at a time. A request that arrives
// while another request runs (its message boxes and windows run the event
// loop) or while the program is busy with work a request must not cut into
// (an order being saved, a collection) waits and runs after it, in order.
#include <cstddef>
#include <deque>
#include <functional>

#include "app/AppRequest.h"

namespace quillo {

class TAppRequestQueue {
 public:
  using Handler = std::function<void(TAppRequest)>;
  explicit TAppRequestQueue(Handler handler) : handler_(std::move(handler)) {}

  // Work that requests must wait for; none by default.
  void SetBusyTest(std::function<bool()> busy) { busy_ = std::move(busy); }

  // Runs the request now when nothing else runs, else keeps it for later.
  void Post(TAppRequest request);
  // Runs what waits, once nothing is busy any more.
  void Resume();

  std::size_t Waiting() const { return waiting_.size(); }
  bool Running() const { return running_; }

 private:
  bool Busy() const { return running_ || (busy_ && busy_()); }

  Handler handler_;
  std::function<bool()> busy_;
  std::deque<TAppRequest> waiting_;
  bool running_ = false;
};

}  // namespace quillo
