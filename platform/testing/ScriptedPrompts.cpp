/*
 * Answers the prompt port's calls from a queue of expectations that a test fills in advance
 * through the chainable Expect methods. Each of MessageBox, InputQuery and BrowseForFolder passes
 * what was shown to Take. Take records it in the history, checks it against the front expectation
 * and consumes that expectation; a mismatch is recorded as a failure and thrown. The consumed
 * expectation then supplies the answer: a message's return code, or the typed text or chosen
 * folder, where no value means the user cancelled.
 */
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

const char* KindName(ScriptedPrompts::Kind kind) {
  switch (kind) {
    case ScriptedPrompts::Kind::Message: return "message";
    case ScriptedPrompts::Kind::Input: return "input";
    case ScriptedPrompts::Kind::Folder: return "folder";
  }
  return "?";
}

}  // namespace

ScriptedPrompts& ScriptedPrompts::ExpectMessage(std::string text, int answer) {
  pending_.push_back({Kind::Message, std::move(text), answer, std::nullopt});
  return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectInput(std::optional<std::string> typed, std::string prompt) {
  pending_.push_back({Kind::Input, std::move(prompt), IDOK, std::move(typed)});
  return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectFolder(std::optional<std::string> chosen) {
  pending_.push_back({Kind::Folder, {}, IDOK, std::move(chosen)});
  return *this;
}

ScriptedPrompts::Expected ScriptedPrompts::Take(const Shown& shown) {
  // Recorded before any check, so History also holds the prompt that failed.
  history_.push_back(shown);
  std::string problem;
  // The checks run in order: was anything expected, is it the same kind, and, when the expectation
  // names a text, is it the same text; ExpectFolder always stores an empty text, so folder titles
  // are never checked.
  if (pending_.empty()) {
    problem = std::string("unexpected ") + KindName(shown.kind) + " \"" + shown.text + "\"";
  } else if (pending_.front().kind != shown.kind) {
    problem = std::string("expected a ") + KindName(pending_.front().kind) + ", got " +
              KindName(shown.kind) + " \"" + shown.text + "\"";
  } else if (!pending_.front().text.empty() && pending_.front().text != shown.text) {
    problem = "expected \"" + pending_.front().text + "\", got \"" + shown.text + "\"";
  }
  if (!problem.empty()) {
    // Kept before throwing, so a test still sees the failure when the code under test catches the
    // exception.
    failures_.push_back(problem);
    throw UnexpectedPrompt(problem);
  }
  Expected next = std::move(pending_.front());
  pending_.pop_front();
  return next;
}

int ScriptedPrompts::MessageBox(const std::string& text, const std::string& caption, int flags) {
  return Take({Kind::Message, text, caption, flags, false, 0, {}}).answer;
}

bool ScriptedPrompts::InputQuery(const std::string& caption, const std::string& prompt,
                                 bool password, int maxLength, std::string& value) {
  Expected e = Take({Kind::Input, prompt, caption, 0, password, maxLength, value});
  // An expectation without a value answers Cancel and leaves the caller's value as it was.
  if (!e.value) return false;
  value = *e.value;
  return true;
}

bool ScriptedPrompts::BrowseForFolder(const std::string& title, std::string& folder) {
  Expected e = Take({Kind::Folder, title, {}, 0, false, 0, folder});
  if (!e.value) return false;
  folder = *e.value;
  return true;
}

}  // namespace quillo
