#pragma once
// An HTTP client for tests: every request the code sends must have been
// expected, in order, with its outcome (a 2xx reply or an error). Requests
// are recorded; one nobody expected raises UnexpectedRequest and is kept in
// Failures(), so the test sees it even if the code swallows the exception.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ports/HttpPort.h"

namespace quillo {

class UnexpectedRequest : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedHttp : public IHttpClient {
 public:
  struct Sent {
    THttpRequest request;
    THttpOptions options;
  };

  ScriptedHttp& ExpectReply(std::string body);  // status 200
  ScriptedHttp& ExpectError(THttpErrorKind kind, std::string message);

  const std::vector<Sent>& History() const { return history_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  bool AllAnswered() const { return pending_.empty() && failures_.empty(); }

  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override;

 private:
  struct Outcome {
    bool error = false;
    THttpErrorKind kind = THttpErrorKind::Transport;
    std::string text;  // body or error message
  };
  std::deque<Outcome> pending_;
  std::vector<Sent> history_;
  std::vector<std::string> failures_;
};

}  // namespace quillo
