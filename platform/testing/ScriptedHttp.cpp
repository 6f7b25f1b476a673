/*
 * Answers requests in order from a queue of outcomes, recording each request and its options
 * first.
 */
#include "platform/testing/ScriptedHttp.h"

namespace quillo {

ScriptedHttp& ScriptedHttp::ExpectReply(std::string body) {
  // The kind is not used for replies.
  pending_.push_back({false, THttpErrorKind::Transport, std::move(body)});
  return *this;
}

ScriptedHttp& ScriptedHttp::ExpectError(THttpErrorKind kind, std::string message) {
  pending_.push_back({true, kind, std::move(message)});
  return *this;
}

THttpReply ScriptedHttp::Send(const THttpRequest& request, const THttpOptions& options) {
  history_.push_back({request, options});
  // Method and URL are not matched: any request takes the next outcome, and only an empty queue
  // counts as unexpected.
  if (pending_.empty()) {
    failures_.push_back("unexpected " + request.Method + " " + request.Url);
    throw UnexpectedRequest(failures_.back());
  }
  Outcome next = std::move(pending_.front());
  pending_.pop_front();
  if (next.error) throw EHttpError(next.kind, next.text);
  // Every scripted reply is a 200 with a fixed status line.
  return {200, "HTTP/1.1 200 OK", std::move(next.text)};
}

}  // namespace quillo
