#pragma once
// An SMS gateway on 127.0.0.1: it answers the three requests with the
// replies a test scripts, in order, and records each request's query as it
// arrived (raw bytes). A send whose password is not the lower-case MD5 of
// the account's GBK password and its timestamp is refused with code -1, as
// the service refuses it. Silent, it holds every request past the client's
// time-out.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Md5.h"
#include "platform/text/TextCodec.h"
#include "support/LocalHttpServer.h"

namespace quillo::testing {

class SMSGatewayFixture {
 public:
  // password: the account's password (UTF-8), for checking the digest.
  explicit SMSGatewayFixture(std::string password) : password_(std::move(password)) {
    for (const char* path : {"/Api/Send.aspx", "/Api/Query.aspx", "/Api/ChgPwd.aspx"})
      server_.Server().Get(path, [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    server_.Start();
  }

  std::string Host() const { return server_.Url(""); }
  void Reply(std::string body) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(body));
  }
  void SetSilent(std::chrono::milliseconds hold) { silentFor_ = hold; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // The raw value of a query parameter, "" when absent.
  static std::string Param(const std::string& target, const std::string& name) {
    const std::size_t q = target.find('?');
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    for (std::size_t at = 0; at <= query.size();) {
      std::size_t amp = query.find('&', at);
      if (amp == std::string::npos) amp = query.size();
      const std::string piece = query.substr(at, amp - at);
      if (piece.rfind(name + "=", 0) == 0) return piece.substr(name.size() + 1);
      at = amp + 1;
    }
    return {};
  }

 private:
  static std::string Unescape(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '%' && i + 2 < raw.size()) {
        out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += raw[i];
      }
    }
    return out;
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    if (silentFor_.count() > 0) {
      std::this_thread::sleep_for(silentFor_);
      return;
    }
    std::string body;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req.target);
      if (!replies_.empty()) {
        body = replies_.front();
        replies_.pop_front();
      }
    }
    if (req.path == "/Api/Send.aspx") {
      const std::string stamp = Unescape(Param(req.target, "timestamp"));
      if (Param(req.target, "password") != Md5HexLower(Utf8ToGbk(password_) + stamp))
        body = "result=-1&description=sign";
    }
    res.set_content(body, "text/plain");
  }

  std::string password_;
  std::mutex mutex_;
  std::deque<std::string> replies_;
  std::vector<std::string> requests_;
  std::chrono::milliseconds silentFor_{0};
  LocalHttpServer server_;  // last: stopped before what its handlers use goes
};

}  // namespace quillo::testing
