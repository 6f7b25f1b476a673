#pragma once
// The database's disk file as a platform stream, with the flag that tells
// whether everything written has been flushed to disk.
#include <cstdint>
#include <string>

#include "platform/Stream.h"

namespace quillo {

// How a disk file is opened.
enum class TFileAccess { ReadOnly, ReadWrite, Create };

class TKelpDBFileStream : public TStream {
 public:
  // Raises the platform's file-open error ("Cannot open file ...") on failure.
  // Sharing: an exclusive open ("deny all") fails while any other open of the
  // file lasts, and a shared one ("deny none") fails while an exclusive open
  // lasts. Create makes the file or empties it.
  TKelpDBFileStream(const std::string& fileName, TFileAccess access, bool exclusive);
  ~TKelpDBFileStream() override;
  TKelpDBFileStream(const TKelpDBFileStream&) = delete;
  TKelpDBFileStream& operator=(const TKelpDBFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override;

  // True after creation and after Flush, false after every write.
  bool Flushed() const { return flushed_; }
  // Makes everything written durable (fsync); raises "Cannot flush file ..."
  // when the system cannot, and the stream then stays unflushed.
  void Flush();
  int Handle() const { return fd_; }

 private:
  std::string fileName_;
  int fd_ = -1;
  int64_t pos_ = 0;
  bool flushed_ = true;
};

}  // namespace quillo
