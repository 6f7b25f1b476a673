/*
 * TStream builds its checked reads and writes, copying and reading-to-end on the virtual Read,
 * Write, Seek and Size. TMemoryStream implements these over a byte vector and a position that may
 * lie past the vector's end.
 */
#include "platform/files/Stream.h"

#include <algorithm>
#include <cstring>

namespace quillo {

// Seeks to the end and back, so the position is unchanged afterwards.
int64_t TStream::Size() {
  int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  // The buffer holds at most 65536 bytes; copying 150000 bytes takes pieces of 65536, 65536 and
  // 18928.
  std::vector<uint8_t> piece(static_cast<std::size_t>(std::min<int64_t>(count, 65536)));
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(piece.size()));
    source.ReadBuffer(piece.data(), n);
    WriteBuffer(piece.data(), n);
    count -= n;
  }
  return total;
}

std::string TStream::ReadAll() {
  int64_t left = Size() - Position();
  std::string out;
  if (left <= 0) return out;
  out.resize(static_cast<std::size_t>(left));
  ReadBuffer(out.data(), left);
  return out;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t available = Size() - pos_;
  if (count <= 0 || available <= 0) return 0;
  int64_t n = std::min(count, available);
  std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = pos_ + count;
  // Growing zero-fills the gap: at size 4 and position 10, writing 2 bytes leaves size 12 with
  // bytes 4 to 9 zero.
  if (end > Size()) data_.resize(static_cast<std::size_t>(end));
  // memmove tolerates a source that overlaps the stream's own bytes.
  std::memmove(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
  pos_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? pos_
                                                    : Size();
  // A position past the end is allowed (a later write fills the gap with
  // zeros); one before the start is not.
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  data_.resize(static_cast<std::size_t>(std::max<int64_t>(0, newSize)));
  // Shrinking pulls the position back to the new end; growing leaves it where it is.
  pos_ = std::min(pos_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  Clear();
  CopyFrom(source, 0);
  // CopyFrom leaves the position after the copied bytes, so it is put back to the start.
  pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

}  // namespace quillo
