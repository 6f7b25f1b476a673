#pragma once
// A fixture STO service on 127.0.0.1: records every request and answers
// with the reply the test sets (status, body, or holding the reply until
// released), plus the service's own reader of the single-quoted order list.
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/LocalHttpServer.h"

namespace quillo::testing {

class STOFixtureService {
 public:
  STOFixtureService() {
    server_.Server().Post(R"(/sto/.*)", [this](const httplib::Request& req,
                                              httplib::Response& res) {
      std::unique_lock lock(mutex_);
      seen_.push_back(req);
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return !hold_; });
      res.status = status_;
      res.set_content(body_, "text/html;charset=UTF-8");
    });
    server_.Start();
  }
  ~STOFixtureService() { Release(); }

  std::string BaseUrl() const { return server_.Url("/sto/"); }

  void Reply(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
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

 private:
  LocalHttpServer server_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<httplib::Request> seen_;
  std::string body_;
  int status_ = 200;
  bool hold_ = false;
};

// Reads "[{'key':'value',...}]" as the service does: "\" escapes the next
// character. Throws std::runtime_error when the text is not of that form.
inline std::vector<std::pair<std::string, std::string>> ReadSingleQuotedOrderList(
    const std::string& text) {
  std::size_t p = 0;
  auto expect = [&](char c) {
    if (p >= text.size() || text[p] != c) {
      throw std::runtime_error("order list: '" + std::string(1, c) + "' expected at " +
                               std::to_string(p));
    }
    ++p;
  };
  auto quoted = [&] {
    expect('\'');
    std::string out;
    while (p < text.size() && text[p] != '\'') {
      if (text[p] == '\\') ++p;
      if (p < text.size()) out += text[p++];
    }
    expect('\'');
    return out;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  expect('[');
  expect('{');
  do {
    std::string key = quoted();
    expect(':');
    pairs.emplace_back(std::move(key), quoted());
  } while (p < text.size() && text[p] == ',' && ++p);
  expect('}');
  expect(']');
  if (p != text.size()) throw std::runtime_error("order list: text after the list");
  return pairs;
}

}  // namespace quillo::testing
