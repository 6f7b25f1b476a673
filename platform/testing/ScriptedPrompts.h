#pragma once
// A prompt port for tests: every prompt the code shows must have been
// expected, in order, with its answer. A prompt nobody expected, or one of
// the wrong kind or text, raises UnexpectedPrompt (and is kept in
// Failures()), so the test sees it even if the code swallows the exception.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ports/PromptPort.h"

namespace quillo {

class UnexpectedPrompt : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedPrompts : public PromptPort {
 public:
  enum class Kind { Message, Input, Folder };

  // What the code showed.
  struct Shown {
    Kind kind;
    std::string text;     // message text, input prompt or folder title
    std::string caption;  // message or input caption
    int flags = 0;        // message flags
    bool password = false;
    int maxLength = 0;
    std::string start;    // input value or folder shown at first
  };

  // Expectations; an empty expected text accepts any text.
  ScriptedPrompts& ExpectMessage(std::string text = {}, int answer = IDOK);
  // nullopt answers Cancel.
  ScriptedPrompts& ExpectInput(std::optional<std::string> typed, std::string prompt = {});
  ScriptedPrompts& ExpectFolder(std::optional<std::string> chosen);

  const std::vector<Shown>& History() const { return history_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Every expectation used and nothing unexpected shown.
  bool AllAnswered() const { return pending_.empty() && failures_.empty(); }

  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, bool password,
                  int maxLength, std::string& value) override;
  bool BrowseForFolder(const std::string& title, std::string& folder) override;

 private:
  struct Expected {
    Kind kind;
    std::string text;
    int answer = IDOK;
    std::optional<std::string> value;
  };
  Expected Take(const Shown& shown);

  std::deque<Expected> pending_;
  std::vector<Shown> history_;
  std::vector<std::string> failures_;
};

}  // namespace quillo
