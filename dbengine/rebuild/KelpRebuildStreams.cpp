/*
 * Reads the old file and writes the new one through plain descriptors, each stream keeping its own
 * position and size. The read stream serves small reads from a cached window and sends reads
 * larger than a window straight to the file. The write stream gathers writes into one buffer.
 * Nothing here sends its last buffer on its own, so the caller must call Flush before the file is
 * used.
 */
#include "dbengine/rebuild/KelpRebuildStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbengine/file/KelpDBStream.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {
// No bounds are applied: a position past size is kept, and Read then returns 0.
int64_t NewPosition(int64_t pos, int64_t size, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: return offset;
    case TSeekOrigin::soCurrent: return pos + offset;
    case TSeekOrigin::soEnd: return size + offset;
  }
  return pos;
}
}  // namespace

TFileReadStream::TFileReadStream(const std::string& fileName, int64_t size) : fileName_(fileName), size_(size) {
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) DatabaseError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
}

TFileReadStream::~TFileReadStream() { ::close(fd_); }

int64_t TFileReadStream::Read(void* buffer, int64_t count) {
  // Clamps to the bytes left, so a read at or past the end, or with a negative count, reads
  // nothing and returns 0.
  count = std::max<int64_t>(0, std::min(count, size_ - pos_));
  const int64_t windowEnd = windowAt_ + windowLength_;
  if (count > kWindowSize) {
    count = ReadFileAt(fd_, buffer, count, pos_);
  } else if (count > 0) {
    if (pos_ < windowAt_ || pos_ + count > windowEnd) {
      // A read far from the window (a record-tab chunk, an index-tab chunk)
      // takes a small window: whole windows are for reading on from there.
      const bool far = pos_ < windowAt_ || pos_ > windowEnd + kWindowSize;
      const int64_t want = far ? std::max(count, kSmallWindowSize) : kWindowSize;
      // Kept at full size even when a small window is read, so later refills do not reallocate.
      window_.resize(std::size_t(kWindowSize));
      windowLength_ = ReadFileAt(fd_, window_.data(), std::min(want, size_ - pos_), pos_);
      windowAt_ = pos_;
      // A short file read trims count, so the copy below stays within the bytes the window holds.
      count = std::min(count, windowLength_);
    }
    std::memcpy(buffer, window_.data() + (pos_ - windowAt_), std::size_t(count));
  }
  pos_ += count;
  return count;
}

int64_t TFileReadStream::Write(const void*, int64_t) { return 0; }

int64_t TFileReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  return pos_ = NewPosition(pos_, size_, offset, origin);
}

void TFileReadStream::SetSize(int64_t) { DatabaseError("Cannot write file \"" + fileName_ + "\""); }

TFileWriteStream::TFileWriteStream(int fd, const std::string& fileName) : fd_(fd), fileName_(fileName) {
  buffer_.reserve(kBufferSize);
}

void TFileWriteStream::Flush() {
  if (buffer_.empty()) return;
  // The buffer always covers the contiguous range starting at bufferAt_, so one positioned write
  // sends it.
  WriteFileAt(fd_, buffer_.data(), int64_t(buffer_.size()), bufferAt_, fileName_);
  bufferAt_ += int64_t(buffer_.size());
  buffer_.clear();
}

int64_t TFileWriteStream::Read(void* buffer, int64_t count) {
  Flush();
  // Flushing first makes every earlier write visible to the file read.
  const int64_t done = ReadFileAt(fd_, buffer, std::max<int64_t>(0, std::min(count, size_ - pos_)), pos_);
  pos_ += done;
  return done;
}

int64_t TFileWriteStream::Write(const void* data, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = bufferAt_ + int64_t(buffer_.size());
  // A write joins the buffer only if it starts inside the buffered bytes or right at their end,
  // and ends within kBufferSize of bufferAt_. Otherwise the buffer is sent and restarts empty at
  // pos_, so it never holds a gap.
  const bool fits = pos_ >= bufferAt_ && pos_ <= end && pos_ + count <= bufferAt_ + int64_t(kBufferSize);
  if (!fits) {
    Flush();
    bufferAt_ = pos_;
  }
  if (pos_ + count > bufferAt_ + int64_t(kBufferSize)) {
    // This branch runs only after the flush above, with the buffer empty. Its start moves past the
    // written bytes.
    WriteFileAt(fd_, data, count, pos_, fileName_);  // larger than the buffer: straight through
    bufferAt_ = pos_ + count;
  } else {
    const auto at = std::size_t(pos_ - bufferAt_);
    if (at + std::size_t(count) > buffer_.size()) buffer_.resize(at + std::size_t(count));
    std::memcpy(buffer_.data() + at, data, std::size_t(count));
  }
  pos_ += count;
  size_ = std::max(size_, pos_);
  return count;
}

int64_t TFileWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  return pos_ = NewPosition(pos_, size_, offset, origin);
}

void TFileWriteStream::SetSize(int64_t newSize) {
  Flush();
  if (::ftruncate(fd_, newSize) != 0) DatabaseError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
  size_ = newSize;
  // The buffer is empty after Flush, so only its start moves, kept no further than the new end.
  bufferAt_ = std::min(bufferAt_, newSize);
}

}  // namespace quillo
