#pragma once
// The update server as a local fixture: the folder "QuilloUP/" with the
// files a test puts there, a log of the paths asked for, and switches that
// make a file answer 404, stall in the middle of its body or run over any
// sensible size. The paths are logged decoded, the targets as they arrived
// on the wire (percent-encoded). Plain http on 127.0.0.1 (the one place the program fetches
// from without TLS).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalHttpServer.h"

namespace quillo::testing {

class FixtureUpdateServer {
 public:
  static constexpr const char* kFolder = "/QuilloUP/";

  FixtureUpdateServer() {
    server_.Server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    server_.Start();
  }
  ~FixtureUpdateServer() {
    stopping_ = true;
    server_.Stop();
  }

  // The base address the program is given: ".../QuilloUP/".
  std::string Base() const { return server_.Url(kFolder); }
  void Put(const std::string& name, std::string body) {
    std::lock_guard lock(mutex_);
    files_[kFolder + name] = std::move(body);
  }
  // The file answers 404 (also when it was put).
  void Missing(const std::string& name) { Switch(missing_, name); }
  // The file sends its first bytes, then nothing until the server stops.
  void Stalled(const std::string& name) { Switch(stalled_, name); }
  // The file answers this many digits (64 KiB unless told), streamed without
  // announcing its length.
  void Oversized(const std::string& name, std::uint64_t bytes = 64 * 1024) {
    Switch(oversized_, name);
    std::lock_guard lock(mutex_);
    oversizedBytes_[kFolder + name] = bytes;
  }
  // The decoded paths asked for ("/QuilloUP/MB/中通.zip").
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The same requests' targets as sent ("/QuilloUP/MB/%E4%B8%AD%E9%80%9A.zip").
  std::vector<std::string> Targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void Switch(std::set<std::string>& set, const std::string& name) {
    std::lock_guard lock(mutex_);
    set.insert(kFolder + name);
  }
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string body;
    bool missing, stalled, oversized;
    std::uint64_t oversizedBytes = 0;
    {
      std::lock_guard lock(mutex_);
      log_.push_back(req.path);
      targets_.push_back(req.target);
      const auto it = files_.find(req.path);
      missing = missing_.count(req.path) || (it == files_.end() && !oversized_.count(req.path));
      stalled = stalled_.count(req.path) > 0;
      oversized = oversized_.count(req.path) > 0;
      if (oversized) oversizedBytes = oversizedBytes_[req.path];
      if (it != files_.end()) body = it->second;
    }
    if (oversized) {
      res.set_chunked_content_provider("text/plain", [this, oversizedBytes](size_t offset, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, '9');
        if (offset >= oversizedBytes || stopping_) {
          sink.done();
          return true;
        }
        const std::uint64_t left = oversizedBytes - offset;
        return sink.write(block.data(), static_cast<size_t>(std::min<std::uint64_t>(left, block.size())));
      });
    } else if (missing) {
      res.status = 404;
    } else if (stalled) {
      res.set_content_provider(body.size() + 100, "text/plain",
                               [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write(body.data(), body.size());
                                 while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 return false;
                               });
    } else {
      res.set_content(body, "text/plain");
    }
  }

  LocalHttpServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::set<std::string> missing_, stalled_, oversized_;
  std::map<std::string, std::uint64_t> oversizedBytes_;
  std::vector<std::string> log_, targets_;
  std::atomic<bool> stopping_{false};
};

}  // namespace quillo::testing
