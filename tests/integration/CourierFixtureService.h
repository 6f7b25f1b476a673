#pragma once
// A fixture courier service on 127.0.0.1. It records every request, reads
// it as the service would (an optional reader that raises on what the
// service could not accept; such problems are kept for the test to check),
// and answers with scripted replies: queued ones first, in order, then the
// standing reply; a reply can be held back until released.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/LocalHttpServer.h"

namespace quillo::testing {

// A request as the service read it.
struct PeerRequest {
  std::vector<std::pair<std::string, std::string>> Form;    // decoded fields, in order
  std::string Document;                                     // the XML or JSON document received
  std::vector<std::pair<std::string, std::string>> Values;  // its values by path ("a/b"), in order

  std::string Field(const std::string& name) const { return Find(Form, name); }
  std::string Value(const std::string& path) const { return Find(Values, path); }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& v : Values) paths.push_back(v.first);
    return paths;
  }

 private:
  static std::string Find(const std::vector<std::pair<std::string, std::string>>& list,
                          const std::string& name) {
    for (const auto& [n, v] : list) {
      if (n == name) return v;
    }
    throw std::runtime_error("not in the request: " + name);
  }
};

using PeerReader = std::function<PeerRequest(const httplib::Request&)>;

class CourierFixtureService {
 public:
  // Serves POST requests whose path matches route (a regular expression).
  explicit CourierFixtureService(const std::string& route, PeerReader reader = {})
      : reader_(std::move(reader)) {
    server_.Server().Post(route, [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      seen_.push_back(req);
      if (reader_) {
        try {
          read_.push_back(reader_(req));
        } catch (const std::exception& e) {
          problems_.push_back("request " + std::to_string(seen_.size()) + ": " + e.what());
          read_.emplace_back();
        }
      }
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return !hold_; });
      std::pair<std::string, int> reply{body_, status_};
      if (!queued_.empty()) {
        reply = std::move(queued_.front());
        queued_.pop_front();
      }
      res.status = reply.second;
      res.set_content(reply.first, "text/html;charset=UTF-8");
    });
    server_.Start();
  }
  ~CourierFixtureService() { Release(); }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // The standing reply.
  void Reply(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }
  // A reply for the next request without one queued before it.
  void Queue(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    queued_.emplace_back(std::move(body), status);
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    released_.notify_all();
  }

  std::vector<httplib::Request> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  // The requests as read (one per request; empty where the reader failed).
  std::vector<PeerRequest> Read() {
    std::lock_guard lock(mutex_);
    return read_;
  }
  std::vector<std::string> Problems() {
    std::lock_guard lock(mutex_);
    return problems_;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    read_.clear();
    problems_.clear();
  }

 private:
  LocalHttpServer server_;
  PeerReader reader_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<httplib::Request> seen_;
  std::vector<PeerRequest> read_;
  std::vector<std::string> problems_;
  std::deque<std::pair<std::string, int>> queued_;
  std::string body_;
  int status_ = 200;
  bool hold_ = false;
};

}  // namespace quillo::testing
