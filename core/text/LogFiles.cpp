/*
 * Writes the program's log files into a folder given as a path prefix. WriteLogFile replaces a
 * whole file through WriteFileAtomically with text whose lines all end in CRLF. WirteLogRec
 * appends one timestamped line with plain POSIX open, write and close. Both build the path as
 * logPath + SafeFileName(name), so logPath must already end with its separator. Both turn a
 * failure into an exception that carries the strerror text.
 */
#include "core/text/LogFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/AtomicFileWrite.h"
#include "platform/text/DateTime.h"
#include "platform/files/InOutError.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Path separators and NUL become '_' so the name stays a single entry inside logPath.
std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  // An empty name, "." and ".." get a leading '_' (".." becomes "_..") so the result never names
  // the folder itself or its parent.
  if (safe.empty() || safe == "." || safe == "..") safe.insert(0, "_");
  return safe;
}

// The lines of a text list, each ended by CRLF.
std::string WithCrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", i);
    out.append(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    out.append("\r\n");
    if (end == std::string_view::npos) break;
    i = end + 1;
    // A CR directly followed by LF is one break. For example, "a\r\nb\rc" gives "a\r\nb\r\nc\r\n".
    // A trailing break adds no empty line, because the loop ends once i reaches the size, and an
    // empty text gives an empty result.
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

}  // namespace

void WriteLogFile(const std::string& logPath, std::string_view name, std::string_view text) {
  const std::string path = logPath + SafeFileName(name);
  if (!WriteFileAtomically(path, Utf8ToGbk(WithCrLfLines(text)))) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
}

void WirteLogRec(const std::string& logPath, std::string_view name, std::string_view text) {
  const std::string path = logPath + SafeFileName(name);
  // Takes the error number as an argument rather than reading errno, because ::close may change
  // errno before the throw.
  auto fail = [&path](int error) {
    throw EInOutError("Cannot write log file \"" + path + "\". " + std::strerror(error), error);
  };
  const std::string line =
      Utf8ToGbk("[" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()) + "] " + std::string(text)) +
      "\r\n";
  // With O_APPEND every write lands at the current end of the file; the mode 0600 applies only
  // when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno);
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // A write interrupted by a signal is retried with the same remaining bytes.
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 is reported as EIO so the loop cannot spin forever.
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      fail(error);
    }
    // A partial write leaves the unwritten tail in rest for the next round.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // A failing close is reported as well as a failing write.
  if (::close(fd) != 0) fail(errno);
}

}  // namespace quillo
