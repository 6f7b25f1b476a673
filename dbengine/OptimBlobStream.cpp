/*
 * A memory stream whose bytes are read from the database file only when first needed: SetBlobInfo
 * records the blob's descriptor position and clears loaded_, and Read, Seek and Bytes call
 * LoadBlob before acting. Write and SetSize set loaded_ without reading, so bytes written before
 * any read replace the stored blob rather than merging with it.
 */
#include "dbengine/OptimBlobStream.h"

#include <string>

#include "dbengine/KelpDBFileIO.h"
#include "platform/DatabaseError.h"

namespace quillo {

void TOptimBlobStream::SetBlobInfo(TKelpDBFileIO* reader, int32_t descriptorPos, bool encrypt, bool compress) {
  reader_ = reader;
  descriptorPos_ = descriptorPos;
  encrypt_ = encrypt;
  compress_ = compress;
  loaded_ = false;
}

void TOptimBlobStream::LoadBlob() {
  // A descriptor position of 0 means there is no stored blob, so the stream is left as it is.
  if (descriptorPos_ == 0 || loaded_) return;
  if (!reader_) DatabaseError("General error");
  TMemoryStream out;
  reader_->ReadBlobData(out, descriptorPos_, 0, true, encrypt_, compress_);
  const std::string data(reinterpret_cast<const char*>(out.Memory()), std::size_t(out.Size()));
  // These calls go to the base class, since the overrides would call LoadBlob again before loaded_
  // is set; the caller's position survives the refill.
  const int64_t position = TMemoryStream::Seek(0, TSeekOrigin::soCurrent);
  TMemoryStream::SetSize(0);
  TMemoryStream::Seek(0, TSeekOrigin::soBeginning);
  if (!data.empty()) TMemoryStream::Write(data.data(), int64_t(data.size()));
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
  return TMemoryStream::Write(buffer, count);
}

void TOptimBlobStream::SetSize(int64_t newSize) {
  loaded_ = true;
  TMemoryStream::SetSize(newSize);
}

std::span<const uint8_t> TOptimBlobStream::Bytes() {
  LoadBlob();
  return {Memory(), std::size_t(Size())};
}

}  // namespace quillo
