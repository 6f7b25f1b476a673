/*
 * Keeps a blob's bytes in the inherited memory stream but fetches them lazily. SetBlobInfo records
 * where the descriptor lies and clears the loaded and modified flags. The first Read, Seek, Size
 * or Bytes call then runs LoadBlob, which takes the bytes from the table I/O's read-ahead when it
 * can, else from the reader, and keeps the current position. Write, SetSize and Clear mark the
 * stream loaded and modified without fetching, so a later load never overwrites content set here.
 */
#include "dbengine/table/OptimBlobStream.h"

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

void TOptimBlobStream::SetBlobInfo(TKelpDBFileIO* reader, int32_t descriptorPos, bool encrypt, bool compress) {
  reader_ = reader;
  keptBytesFrom_ = nullptr;
  descriptorPos_ = descriptorPos;
  encrypt_ = encrypt;
  compress_ = compress;
  loaded_ = false;
  modified_ = false;
}

void TOptimBlobStream::SetEmptyBlob() {
  // As a load of empty data would leave it: no bytes, the position kept.
  // Loaded first: the memory stream's own calls come back through Size.
  loaded_ = true;
  const int64_t position = TMemoryStream::Seek(0, TSeekOrigin::soCurrent);
  TMemoryStream::SetSize(0);
  TMemoryStream::Seek(position, TSeekOrigin::soBeginning);
}

void TOptimBlobStream::LoadBlob() {
  // Position 0 means no blob, and an already loaded stream is not fetched again. loading_ stops
  // the re-entry that the memory stream's own calls would cause.
  if (descriptorPos_ == 0 || loaded_ || loading_) return;
  // A pending blob with no reader is reported as a database error.
  if (!reader_) DatabaseError("General error");
  // The memory stream's own calls come back through Size and Seek.
  struct Loading {
    bool& flag;
    explicit Loading(bool& f) : flag(f) { flag = true; }
    ~Loading() { flag = false; }
  } loading(loading_);
  TMemoryStream data;
  // When no table I/O is set, or ReadKeptBlob returns false, the bytes are read and decoded from
  // the file through the descriptor.
  if (!keptBytesFrom_ || !keptBytesFrom_->ReadKeptBlob(data, descriptorPos_, encrypt_, compress_))
    reader_->ReadBlobData(data, descriptorPos_, {.IsBlob = true, .Encrypt = encrypt_, .Compress = compress_});
  // The old position survives the replacement. For example, a stream at 0 that loads 50 bytes is
  // at 50 after the Write, then is sought back to 0.
  const int64_t position = TMemoryStream::Seek(0, TSeekOrigin::soCurrent);
  TMemoryStream::SetSize(0);
  TMemoryStream::Seek(0, TSeekOrigin::soBeginning);
  // An empty blob leaves the stream at size 0.
  if (data.Size() > 0) TMemoryStream::Write(data.Memory(), data.Size());
  TMemoryStream::Seek(position, TSeekOrigin::soBeginning);
  loaded_ = true;
}

int64_t TOptimBlobStream::Read(void* buffer, int64_t count) {
  LoadBlob();
  return TMemoryStream::Read(buffer, count);
}

int64_t TOptimBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  LoadBlob();
  return TMemoryStream::Seek(offset, origin);
}

int64_t TOptimBlobStream::Write(const void* buffer, int64_t count) {
  loaded_ = true;
  modified_ = true;
  return TMemoryStream::Write(buffer, count);
}

void TOptimBlobStream::SetSize(int64_t newSize) {
  loaded_ = true;
  modified_ = true;
  TMemoryStream::SetSize(newSize);
}

int64_t TOptimBlobStream::Size() {
  LoadBlob();
  return TMemoryStream::Size();
}

void TOptimBlobStream::Clear() {
  loaded_ = true;
  modified_ = true;
  TMemoryStream::Clear();
}

std::string_view TOptimBlobStream::Bytes() {
  LoadBlob();
  // The base Size is called directly because the load has already run.
  return std::string_view(reinterpret_cast<const char*>(Memory()), std::size_t(TMemoryStream::Size()));
}

}  // namespace quillo
