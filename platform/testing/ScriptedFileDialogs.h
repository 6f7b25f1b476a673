#pragma once
// A file dialog port for tests: every dialog the code shows must have been
// expected, in order, with its choice. A dialog nobody expected, or of the
// other kind, raises UnexpectedPrompt (and is kept in Failures()).
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/FileDialogPort.h"

namespace quillo {

class ScriptedFileDialogs : public FileDialogPort {
 public:
  struct Shown {
    TFileDialogKind kind;
    TFileDialog dialog;  // as the code set it up
  };

  // nullopt answers Cancel; the dialog's default extension is added to the
  // chosen name as the real dialog adds it.
  ScriptedFileDialogs& Expect(TFileDialogKind kind, std::optional<std::string> chosen);

  const std::vector<Shown>& History() const { return history_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  bool AllAnswered() const { return pending_.empty() && failures_.empty(); }

  bool Execute(TFileDialogKind kind, TFileDialog& dialog) override;

 private:
  struct Expected {
    TFileDialogKind kind;
    std::optional<std::string> chosen;
  };
  std::deque<Expected> pending_;
  std::vector<Shown> history_;
  std::vector<std::string> failures_;
};

}  // namespace quillo
