/*
 * Appends one timestamped GBK line per call to a log file. It opens the file in append mode for
 * that call alone and closes it again, and turns any failure to open, write or close into an
 * EInOutError naming the path and the system's error text.
 */
#include "core/CourierLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/DateTime.h"
#include "platform/InOutError.h"
#include "platform/TextCodec.h"

namespace quillo {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw EInOutError("Cannot write log file " + path + ": " + std::strerror(error), error);
}

}  // namespace

void WirteLogRec(std::string_view logPath, std::string_view fileName, std::string_view text) {
  const std::string path = std::string(logPath) + std::string(fileName);
  const std::string line = Utf8ToGbk("[" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()) +
                                     "] " + std::string(text)) +
                           "\r\n";
  // O_APPEND places each write at the current end. Mode 0600 applies only when the file is created
  // here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail(path, errno);
  std::string_view rest = line;
  // write may take only part of the line, so the loop continues from where it stopped. EINTR
  // retries, and a zero return counts as EIO after closing.
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      Fail(path, error);
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) Fail(path, errno);
}

}  // namespace quillo
