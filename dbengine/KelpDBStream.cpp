/*
 * Implements the two positional streams: the memory stream keeps its bytes in a std::string that
 * grows on writes past its end, and the file stream wraps a POSIX descriptor with a non-blocking
 * flock for its sharing mode. File reads and writes loop over pread and pwrite until every byte is
 * moved, and the flushed flag tracks writes since the last fsync.
 */
#include "dbengine/KelpDBStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DatabaseError.h"

namespace quillo {

namespace {
[[noreturn]] void ReadError() { DatabaseError("Stream read error"); }
[[noreturn]] void WriteError() { DatabaseError("Stream write error"); }
}  // namespace

void TKelpMemoryStream::ReadAt(int64_t pos, void* buffer, std::size_t count) {
  // pos is compared with the size first, so data_.size() - pos cannot wrap: with 10 bytes, pos 8
  // and count 3 fail because only 2 bytes remain.
  if (pos < 0 || static_cast<uint64_t>(pos) > data_.size() || count > data_.size() - pos)
    ReadError();
  if (count) std::memcpy(buffer, data_.data() + pos, count);
}

void TKelpMemoryStream::WriteAt(int64_t pos, const void* buffer, std::size_t count) {
  if (pos < 0) WriteError();
  // A write past the end grows the string and fills any gap before pos with NUL bytes.
  if (static_cast<uint64_t>(pos) + count > data_.size()) data_.resize(pos + count, '\0');
  if (count) std::memcpy(data_.data() + pos, buffer, count);
}

TKelpDBFileStream::TKelpDBFileStream(const std::string& fileName, TFileAccess access,
                                     bool exclusive) {
  int flags = O_CLOEXEC;
  switch (access) {
    case TFileAccess::ReadOnly: flags |= O_RDONLY; break;
    case TFileAccess::ReadWrite: flags |= O_RDWR; break;
    case TFileAccess::Create: flags |= O_RDWR | O_CREAT; break;
  }
  fd_ = ::open(fileName.c_str(), flags, 0666);
  // errno is saved at once because flock and close below can overwrite it.
  int err = errno;
  // Sharing modes are modelled with whole-file flock locks, which are
  // independent of the byte lock taken with fcntl.
  if (fd_ >= 0 && ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // A lock held elsewhere is reported as EBUSY so the message says the file is in use rather
    // than giving the errno text.
    err = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    std::string reason = err == EBUSY ? "The file is in use by another process." : std::strerror(err);
    DatabaseError("Cannot open file \"" + fileName + "\". " + reason);
  }
  // Create truncates only after the lock is held; O_TRUNC at open would empty a file that another
  // open still holds before the flock failure is seen.
  if (access == TFileAccess::Create && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
    DatabaseError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  }
}

TKelpDBFileStream::~TKelpDBFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TKelpDBFileStream::GetSize() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ReadError();
  return st.st_size;
}

void TKelpDBFileStream::ReadAt(int64_t pos, void* buffer, std::size_t count) {
  if (pos < 0) ReadError();
  auto* p = static_cast<char*>(buffer);
  // pread may move fewer bytes than asked, so the loop goes on from where it stopped; an
  // interrupted call is retried, and end of file (0) counts as a read error, so callers never get
  // part of the data.
  while (count > 0) {
    ssize_t n = ::pread(fd_, p, count, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ReadError();
    p += n;
    pos += n;
    count -= static_cast<std::size_t>(n);
  }
}

void TKelpDBFileStream::WriteAt(int64_t pos, const void* buffer, std::size_t count) {
  if (pos < 0) WriteError();
  flushed_ = false;
  auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t n = ::pwrite(fd_, p, count, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) WriteError();
    p += n;
    pos += n;
    count -= static_cast<std::size_t>(n);
  }
}

void TKelpDBFileStream::Truncate() {
  flushed_ = false;
  if (::ftruncate(fd_, 0) != 0) WriteError();
}

void TKelpDBFileStream::Flush() {
  ::fsync(fd_);
  flushed_ = true;
}

}  // namespace quillo
