#pragma once
// A fixture web server on 127.0.0.1 (a free port), plain or TLS, serving on
// its own thread for the life of the object. Tests add their handlers to
// Server() before Start().
#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace quillo::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
  LocalHttpServer(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("TLS fixture server refused its certificate");
  }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& Server() { return *server_; }

  // Listens before returning, so a request right after Start() is queued.
  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fixture server cannot listen");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is lost on a server whose loop has not begun.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }
  // "http://127.0.0.1:port" + path (https for a TLS server).
  std::string Url(const std::string& path = "/", const std::string& host = "127.0.0.1") const {
    return std::string(tls() ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
  }

 private:
  bool tls() const { return dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr; }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace quillo::testing
