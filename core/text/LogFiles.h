#pragma once
// The files of the program's "Log" folder: whole-file dumps (the last
// clipboard capture, page dumps of the browser windows), each write
// replacing the file; and the courier clients' failure logs, appended to.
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

// Appends "[yyyy-mm-dd hh:mm:ss.zzz] " + text + CR LF (GBK, the time from
// Now(), line breaks in the text kept) to logPath + name, creating the file
// readable by its owner only: the lines tell about the seller's accounts.
// Raises EInOutError (platform/files/InOutError.h) when the line cannot be written.
void WirteLogRec(const std::string& logPath, std::string_view name, std::string_view text);

}  // namespace quillo
