/*
 * The database's disk file as a stream over a POSIX descriptor, with positional reads and writes
 * that retry when interrupted, a whole-file flock for sharing and a cached size. Every engine
 * write to a database goes through WriteFileAt, which first asks the test fault hook whether to
 * land only part of the bytes, fail with an errno or kill the process, and then tells the event
 * observer what landed. SetSize and Flush report to the observer too. Write failures become stream
 * errors naming their cause and the file.
 */
#include "dbengine/file/KelpDBStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {

TWriteFaultHook& FaultHook() {
  static TWriteFaultHook hook;
  return hook;
}

// Beyond the size limit the system would kill the program with SIGXFSZ; the
// write should fail with EFBIG and say so instead.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

std::string WriteFailureCause(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EFBIG: return "the file is too large";
    case EIO: return "an input/output error occurred";
    default: return std::strerror(err);
  }
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, const char* p, int64_t count, int64_t pos) {
  // pwrite may land fewer bytes than asked, so the loop resumes at pos + done and retries EINTR. A
  // write of zero bytes is answered as ENOSPC so the loop cannot spin.
  for (int64_t done = 0; done < count;) {
    ssize_t n = ::pwrite(fd, p + done, std::size_t(count - done), pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // nothing more will fit
    done += n;
  }
  return 0;
}

}  // namespace

void SetWriteFaultHook(TWriteFaultHook hook) { FaultHook() = std::move(hook); }

namespace {
TFileEventObserver& EventObserver() {
  static TFileEventObserver observer;
  return observer;
}
}  // namespace

void SetFileEventObserver(TFileEventObserver observer) { EventObserver() = std::move(observer); }

void NoteFileEvent(const TFileEvent& event) {
  if (EventObserver()) EventObserver()(event);
}

void WriteFileAt(int fd, const void* buffer, int64_t count, int64_t pos, const std::string& fileName) {
  auto* p = static_cast<const char*>(buffer);
  int err = 0;
  if (FaultHook()) {
    TWriteFault fault = FaultHook()(fileName, pos, count);
    if (fault.Errno != 0 || fault.Kill) {
      // Landed is clamped to the write's size: for a count of 100, Landed 150 lands all 100 bytes
      // and -5 lands none. The landed part goes through WriteFileAt again, so the hook is asked
      // about it and the observer sees it.
      const int64_t landed = std::clamp<int64_t>(fault.Landed, 0, count);
      if (landed > 0) WriteFileAt(fd, p, landed, pos, fileName);
      if (fault.Kill) std::raise(SIGKILL);
      err = fault.Errno;
    }
  }
  if (err == 0) err = WriteAll(fd, p, count, pos);
  if (err != 0)
    throw EStreamError("Stream write error: " + WriteFailureCause(err) + " (\"" + fileName + "\")");
  // The observer hears of a write only once all of its bytes landed; Bytes points into the
  // caller's buffer and is good only during the call.
  if (EventObserver()) NoteFileEvent({TFileEvent::Write, fileName, pos, buffer, count});
}

void WriteScratchAt(int fd, const void* buffer, int64_t count, int64_t pos, const std::string& fileName) {
  if (const int err = WriteAll(fd, static_cast<const char*>(buffer), count, pos); err != 0)
    throw EStreamError("Stream write error: " + WriteFailureCause(err) + " (\"" + fileName + "\")");
}

// Stops at end of file or on an error, and answers the short count instead of raising.
int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t pos) {
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::pread(fd, p + done, std::size_t(count - done), pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

TKelpDBFileStream::TKelpDBFileStream(const std::string& fileName, TFileAccess access, bool exclusive)
    : fileName_(fileName) {
  IgnoreFileSizeSignal();
  int flags = O_CLOEXEC;
  switch (access) {
    case TFileAccess::ReadOnly: flags |= O_RDONLY; break;
    case TFileAccess::ReadWrite: flags |= O_RDWR; break;
    case TFileAccess::Create: flags |= O_RDWR | O_CREAT; break;
  }
  fd_ = ::open(fileName.c_str(), flags, 0666);
  // errno is saved here because flock and close may change it.
  int err = errno;
  // Sharing modes are whole-file flock locks; they do not interact with the
  // byte lock taken through fcntl.
  if (fd_ >= 0 && ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    err = errno;
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    std::string reason = err == EWOULDBLOCK ? "The file is in use by another process." : std::strerror(err);
    DatabaseError("Cannot open file \"" + fileName + "\". " + reason);
  }
  // Emptying waits until the flock is held, so a file that another process has open exclusively is
  // never truncated.
  if (access == TFileAccess::Create && ::ftruncate(fd_, 0) != 0) {
    err = errno;
    ::close(fd_);
    fd_ = -1;
    DatabaseError("Cannot create file \"" + fileName + "\". " + std::strerror(err));
  }
}

TKelpDBFileStream::~TKelpDBFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TKelpDBFileStream::Read(void* buffer, int64_t count) {
  const int64_t done = ReadFileAt(fd_, buffer, count, pos_);
  pos_ += done;
  return done;
}

int64_t TKelpDBFileStream::Write(const void* buffer, int64_t count) {
  flushed_ = false;
  if (count <= 0) return 0;
  const int64_t known = size_;
  size_ = -1;  // a write that fails part-way leaves it unknown
  WriteFileAt(fd_, buffer, count, pos_, fileName_);
  pos_ += count;
  // Example: with a known size of 1000, a write ending at 1200 gives 1200, and one ending at 250
  // leaves 1000.
  if (known >= 0) size_ = std::max(known, pos_);
  return count;
}

int64_t TKelpDBFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  // A negative result is clamped to 0; soEnd may ask the system for the size.
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : Size();
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void TKelpDBFileStream::SetSize(int64_t newSize) {
  flushed_ = false;
  // The size is not assumed to be newSize; the next Size call asks fstat.
  size_ = -1;
  if (::ftruncate(fd_, std::max<int64_t>(0, newSize)) != 0)
    throw EStreamError("Stream write error: " + WriteFailureCause(errno) + " (\"" + fileName_ + "\")");
  if (EventObserver()) NoteFileEvent({TFileEvent::Resize, fileName_, std::max<int64_t>(0, newSize)});
}

int64_t TKelpDBFileStream::Size() {
  // fstat is called only while the size is unknown, that is after ForgetSize, SetSize or a failed
  // write.
  if (size_ >= 0) return size_;
  struct stat st;
  if (::fstat(fd_, &st) != 0) DatabaseError("Stream read error");
  size_ = st.st_size;
  return size_;
}

void TKelpDBFileStream::Flush() {
  if (::fsync(fd_) != 0) DatabaseError("Cannot flush file \"" + fileName_ + "\". " + std::strerror(errno));
  if (EventObserver()) NoteFileEvent({TFileEvent::Flush, fileName_});
  flushed_ = true;
}

}  // namespace quillo
