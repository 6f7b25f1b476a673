/*
 * Delivers one request frame to the running instance over a non-blocking Unix stream socket, all
 * within one deadline. SendAppRequest checks and builds the address and encodes the frame. On each
 * attempt it opens a fresh Socket and calls Connect; once connected, WriteAll sends the frame.
 * When Connect reports that the instance may still appear, it sleeps up to 50 ms and tries again.
 * Every wait uses poll with the milliseconds left until that same deadline.
 */
#include "app/AppRequestClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quillo {
namespace {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  // Non-blocking, so neither connect nor send can wait past the deadline. On failure fd_ is -1,
  // which the caller checks.
  Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped to 0 once the deadline has passed. A negative timeout would make poll wait forever.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WaitWritable(int fd, Clock::time_point deadline) {
  pollfd p{fd, POLLOUT, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, MillisecondsLeft(deadline));
  } while (rc < 0 && errno == EINTR);
  // True only when the socket is writable without an error or hangup. A timeout (rc 0) or a failed
  // poll gives false.
  return rc > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
}

// Connected or not; `retry` says whether the instance may still come up.
bool Connect(int fd, const sockaddr_un& address, Clock::time_point deadline, bool& retry) {
  retry = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  switch (errno) {
    case EINPROGRESS: {
      int error = 0;
      socklen_t size = sizeof error;
      // A connect in progress has its result read from SO_ERROR after the socket becomes writable.
      // Any nonzero error means it failed.
      return WaitWritable(fd, deadline) &&
             ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    case ENOENT:        // no socket yet
    case ECONNREFUSED:  // a socket left by an instance that is gone, or not listening yet
    case EAGAIN:        // backlog full
    case EINTR:
      retry = true;
      return false;
    default:
      return false;
  }
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that already closed into an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A full send buffer waits for room, but never past the deadline.
      if (!WaitWritable(fd, deadline)) return false;
    } else {
      // A return of 0 or any other error ends the write as a failure.
      return false;
    }
  }
  return true;
}

}  // namespace

bool SendAppRequest(const std::string& socketPath, TAppRequest request,
                    std::chrono::milliseconds bound) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An empty or over-long path is rejected before any socket opens. The zeroed address leaves
  // sun_path NUL-terminated.
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

  const auto deadline = Clock::now() + bound;
  const auto frame = EncodeAppRequest(request);
  for (;;) {
    // Each attempt gets its own socket, so a socket whose connect failed is never used for the
    // next attempt.
    Socket socket;
    if (socket.fd() < 0) return false;
    bool retry = false;
    if (Connect(socket.fd(), address, deadline, retry)) {
      return WriteAll(socket.fd(), frame.data(), frame.size(), deadline);
    }
    if (!retry || Clock::now() >= deadline) return false;
    // Sleeps 50 ms, or only what is left of the bound when less remains. For example, with 30 ms
    // left it sleeps 30 ms.
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(50),
                                                          deadline - Clock::now()));
  }
}

}  // namespace quillo
