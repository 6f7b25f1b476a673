#pragma once
// Byte streams a database lives in: a disk file (TKelpDBFileStream) or a
// caller-owned memory stream (TKelpMemoryStream). Access is positional; a read
// that cannot be satisfied in full raises, so callers never see short data.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillo {

class TKelpStream {
 public:
  virtual ~TKelpStream() = default;
  virtual int64_t GetSize() const = 0;
  // Reads exactly count bytes at pos; raises "Stream read error" otherwise.
  virtual void ReadAt(int64_t pos, void* buffer, std::size_t count) = 0;
  // Writes count bytes at pos, growing the stream as needed.
  virtual void WriteAt(int64_t pos, const void* buffer, std::size_t count) = 0;
  virtual void Truncate() = 0;
};

class TKelpMemoryStream : public TKelpStream {
 public:
  TKelpMemoryStream() = default;
  explicit TKelpMemoryStream(std::string bytes) : data_(std::move(bytes)) {}
  int64_t GetSize() const override { return static_cast<int64_t>(data_.size()); }
  void ReadAt(int64_t pos, void* buffer, std::size_t count) override;
  void WriteAt(int64_t pos, const void* buffer, std::size_t count) override;
  void Truncate() override { data_.clear(); }
  const std::string& Bytes() const { return data_; }
  std::string& Bytes() { return data_; }

 private:
  std::string data_;
};

// How a disk file is opened: read-only or read-write, and whether other opens
// are refused while this one lasts ("deny all") or allowed ("deny none").
enum class TFileAccess { ReadOnly, ReadWrite, Create };

class TKelpDBFileStream : public TKelpStream {
 public:
  // Raises the platform's file-open error ("Cannot open file ...") on failure;
  // an exclusive open fails while any other open of the file lasts and a
  // shared one fails while an exclusive open lasts.
  TKelpDBFileStream(const std::string& fileName, TFileAccess access, bool exclusive);
  ~TKelpDBFileStream() override;
  TKelpDBFileStream(const TKelpDBFileStream&) = delete;
  TKelpDBFileStream& operator=(const TKelpDBFileStream&) = delete;

  int64_t GetSize() const override;
  void ReadAt(int64_t pos, void* buffer, std::size_t count) override;
  void WriteAt(int64_t pos, const void* buffer, std::size_t count) override;
  void Truncate() override;

  // True after creation and after Flush, false after every write.
  bool Flushed() const { return flushed_; }
  void Flush();
  int Handle() const { return fd_; }

 private:
  int fd_ = -1;
  bool flushed_ = true;
};

}  // namespace quillo
