#pragma once
// Whole-file dumps in the program's "Log" folder: the last clipboard capture,
// page dumps of the browser windows. Each write replaces the file.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillo {

// The platform's error for a file that cannot be written.
class EFCreateError : public std::runtime_error {
 public:
  explicit EFCreateError(const std::string& message) : std::runtime_error(message) {}
};

// Saves text as the whole file logPath + name: one CRLF after every line (a
// text list's lines: CRLF, CR and LF all end a line), GBK, characters GBK
// cannot hold as "?". The name is the caller's, sometimes taken from a page,
// so a path separator in it becomes "_" and the file stays in logPath.
// Raises EFCreateError when the file cannot be written (missing folder, ...).
void WriteLogFile(const std::string& logPath, std::string_view name, std::string_view text);

}  // namespace quillo
