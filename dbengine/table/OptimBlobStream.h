#pragma once
// The blob held in one slot of a dataset's record buffer. Reading a record
// only tells the stream where the blob's descriptor is; the data is read and
// decoded the first time the stream is read, sought or sized. Writing or
// resizing first counts the stream as loaded, so a blob that is replaced
// before it was read is never fetched from the file.
#include <cstdint>
#include <string_view>

#include "platform/files/Stream.h"

namespace quillo {

class TKelpDBFileIO;
class TKelpTableIO;

class TOptimBlobStream : public TMemoryStream {
 public:
  TOptimBlobStream() = default;

  // Where the blob's 20-byte descriptor lies in the database behind reader
  // (0: nothing to load) and how its data is processed. The content is left
  // alone until the next read.
  void SetBlobInfo(TKelpDBFileIO* reader, int32_t descriptorPos, bool encrypt, bool compress);
  // The table I/O that read the record: its read-ahead may still hold the
  // blob's bytes (TKelpTableIO::ReadKeptBlob). SetBlobInfo forgets it.
  void SetKeptBytesFrom(TKelpTableIO* table) { keptBytesFrom_ = table; }
  // The descriptor read with the record holds no data: the stream is empty
  // and counts as loaded, with nothing to fetch from the file.
  void SetEmptyBlob();
  // Reads and decodes the blob when one is pending. The stream counts as
  // loaded only once the read succeeded, so a failed read is tried again.
  void LoadBlob();

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override;
  // Empties the stream; a pending blob is not loaded any more.
  void Clear();

  // The content, loaded first when pending.
  std::string_view Bytes();

  // True once written or resized since SetBlobInfo: the content may then
  // differ from the blob stored at DescriptorPos.
  bool Modified() const { return modified_; }
  TKelpDBFileIO* Reader() const { return reader_; }
  int32_t DescriptorPos() const { return descriptorPos_; }
  bool Encrypt() const { return encrypt_; }
  bool Compress() const { return compress_; }
  bool Loaded() const { return loaded_; }

 private:
  TKelpDBFileIO* reader_ = nullptr;
  TKelpTableIO* keptBytesFrom_ = nullptr;
  int32_t descriptorPos_ = 0;
  bool encrypt_ = false;
  bool compress_ = false;
  bool loaded_ = false;
  bool loading_ = false;
  bool modified_ = false;
};

}  // namespace quillo
