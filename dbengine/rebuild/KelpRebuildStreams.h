#pragma once
// The two file streams a rebuild works through, so that neither the old nor
// the new database has to sit in memory whole: the old file read where its
// pieces lie, the new one written from a buffer that collects its mostly
// sequential writes into large ones.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/Stream.h"

namespace quillo {

// Reads a file of size bytes through its own read-only descriptor; refuses
// writes. A rebuild reads mostly forward in small pieces (a record, its blob
// areas, the next record), so reads are served from a window of the file
// read ahead in one go; a read far from the window reads a small one.
class TFileReadStream : public TStream {
 public:
  TFileReadStream(const std::string& fileName, int64_t size);
  ~TFileReadStream() override;
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return size_; }

 private:
  std::string fileName_;
  int fd_ = -1;
  int64_t size_;
  int64_t pos_ = 0;
  static constexpr int64_t kWindowSize = int64_t(1) << 18;
  static constexpr int64_t kSmallWindowSize = int64_t(1) << 14;
  std::vector<uint8_t> window_;
  int64_t windowAt_ = 0;
  int64_t windowLength_ = 0;  // bytes of window_ read
};

// Writes to a descriptor the caller owns (an empty file). Writes that follow
// one another gather in a buffer of a MB; a write elsewhere sends the
// buffer first. Reads see every write. Flush sends what is buffered.
class TFileWriteStream : public TStream {
 public:
  TFileWriteStream(int fd, const std::string& fileName);
  TFileWriteStream(const TFileWriteStream&) = delete;
  TFileWriteStream& operator=(const TFileWriteStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return size_; }
  void Flush();

 private:
  static constexpr std::size_t kBufferSize = std::size_t(1) << 20;
  int fd_;
  std::string fileName_;
  std::vector<uint8_t> buffer_;
  int64_t bufferAt_ = 0;  // file offset of buffer_[0]
  int64_t pos_ = 0;
  int64_t size_ = 0;
};

}  // namespace quillo
