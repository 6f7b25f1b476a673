#pragma once
// A fixture update server on 127.0.0.1 over LocalHttpServer: the folder
// "QuilloUP/" with its version files, "updatetool.zip" and template packs
// in "MB/". Switches make every file answer 404, stall after a few bytes
// (until the client gives up or the server ends), or run past any cap. Every
// request's path is logged as it arrived on the wire (percent-encoded).
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalHttpServer.h"

namespace quillo::testing {

class FixtureUpdateServer {
 public:
  FixtureUpdateServer() : http_(std::make_unique<LocalHttpServer>()) { Route(); }
  // A TLS server (TestCertificates' files; clients trust the test CA).
  FixtureUpdateServer(const std::string& certFile, const std::string& keyFile)
      : http_(std::make_unique<LocalHttpServer>(certFile, keyFile)) {
    Route();
  }
  ~FixtureUpdateServer() {
    ending_ = true;  // releases a stalled reply so the server can stop
    http_->Stop();
  }

  // A file under "QuilloUP/", by its decoded path ("version.txt", "MB/申通.zip").
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
  }

  // Every request answers 404.
  void SetMissing(bool on) { missing_ = on; }
  // A known file sends its first bytes, then nothing more.
  void SetStalled(bool on) { stalled_ = on; }
  // A known file streams this many bytes (chunked, no length announced)
  // instead of its content; 0 switches it off.
  void SetOversized(std::uint64_t bytes) { oversized_ = bytes; }

  void Start() { http_->Start(); }
  // "http://127.0.0.1:port/QuilloUP/".
  std::string BaseUrl() const { return http_->Url("/QuilloUP/"); }
  std::string TemplateFolderUrl() const { return http_->Url("/QuilloUP/MB/"); }
  std::string Origin() const { return http_->Url(""); }

  // The requested targets in order, as sent ("/QuilloUP/MB/%E4%B8%AD.zip").
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  void Route() {
    http_->Server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::string body;
      bool known = false;
      {
        std::lock_guard lock(mutex_);
        log_.push_back(request.target);
        const std::string prefix = "/QuilloUP/";
        if (request.path.starts_with(prefix)) {
          const auto found = files_.find(request.path.substr(prefix.size()));
          if (found != files_.end()) {
            known = true;
            body = found->second;
          }
        }
      }
      if (missing_ || !known) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
      }
      if (stalled_) {
        response.set_chunked_content_provider(
            "application/octet-stream", [this, body](std::size_t offset, httplib::DataSink& sink) {
              if (offset == 0) {
                sink.write(body.data(), std::min<std::size_t>(body.size(), 16));
                return true;
              }
              while (!ending_ && sink.is_writable()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
              return false;
            });
        return;
      }
      if (const std::uint64_t total = oversized_; total > 0) {
        response.set_chunked_content_provider(
            "application/octet-stream", [this, total](std::size_t offset, httplib::DataSink& sink) {
              if (offset >= total || ending_) {
                sink.done();
                return true;
              }
              static const std::string block(64 * 1024, 'x');
              return sink.write(block.data(), block.size());
            });
        return;
      }
      response.set_content(body, "application/octet-stream");
    });
  }

  std::unique_ptr<LocalHttpServer> http_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> log_;
  std::atomic<bool> missing_{false};
  std::atomic<bool> stalled_{false};
  std::atomic<std::uint64_t> oversized_{0};
  std::atomic<bool> ending_{false};
};

}  // namespace quillo::testing
