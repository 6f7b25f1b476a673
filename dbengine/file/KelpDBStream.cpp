#include "dbengine/file/KelpDBStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/DatabaseError.h"

namespace quillo {

TKelpDBFileStream::TKelpDBFileStream(const std::string& fileName, TFileAccess access, bool exclusive)
    : fileName_(fileName) {
  int flags = O_CLOEXEC;
  switch (access) {
    case TFileAccess::ReadOnly: flags |= O_RDONLY; break;
    case TFileAccess::ReadWrite: flags |= O_RDWR; break;
    case TFileAccess::Create: flags |= O_RDWR | O_CREAT; break;
  }
  fd_ = ::open(fileName.c_str(), flags, 0666);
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
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::pread(fd_, p + done, std::size_t(count - done), pos_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    pos_ += n;
  }
  return done;
}

int64_t TKelpDBFileStream::Write(const void* buffer, int64_t count) {
  flushed_ = false;
  int64_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::pwrite(fd_, p + done, std::size_t(count - done), pos_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    pos_ += n;
  }
  return done;
}

int64_t TKelpDBFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : Size();
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void TKelpDBFileStream::SetSize(int64_t newSize) {
  flushed_ = false;
  if (::ftruncate(fd_, std::max<int64_t>(0, newSize)) != 0) DatabaseError("Stream write error");
}

int64_t TKelpDBFileStream::Size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) DatabaseError("Stream read error");
  return st.st_size;
}

void TKelpDBFileStream::Flush() {
  if (::fsync(fd_) != 0) DatabaseError("Cannot flush file \"" + fileName_ + "\". " + std::strerror(errno));
  flushed_ = true;
}

}  // namespace quillo
