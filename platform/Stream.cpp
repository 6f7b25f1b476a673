/*
 * Implements the generic stream operations on top of the virtual Read, Write, Seek and SetSize,
 * and backs TMemoryStream with a byte vector plus a position. The exact-count helpers turn a short
 * transfer into EStreamError. CopyFrom, ReadAll and LoadFromStream are built from those helpers,
 * so any subclass gets them by supplying the four primitives.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>

namespace quillo {

// Measures by seeking to the end and then returns to the old position, so callers see no move.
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
  // Count 0 rewinds the source and takes its whole size, whatever its position was.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t done = 0;
  char chunk[8192];
  while (done < count) {
    int64_t n = std::min<int64_t>(count - done, sizeof chunk);
    // A source that runs short throws here; chunks already written stay in this stream.
    source.ReadBuffer(chunk, n);
    WriteBuffer(chunk, n);
    done += n;
  }
  return done;
}

std::string TStream::ReadAll() {
  // Position may lie past the end, since a memory stream allows it; left is then negative and the
  // result is empty.
  int64_t left = Size() - Position();
  std::string out;
  if (left <= 0) return out;
  out.resize(static_cast<size_t>(left));
  ReadBuffer(out.data(), left);
  return out;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = static_cast<int64_t>(data_.size());
  if (count <= 0 || position_ >= size) return 0;
  int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, and resize zero-fills the gap. Example: position 10 on
  // 4 bytes, writing 2 gives 12 bytes, with bytes 4 to 9 zero.
  int64_t end = position_ + count;
  if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? position_
                                                    : static_cast<int64_t>(data_.size());
  int64_t target = base + offset;
  if (target < 0) throw EStreamError("Stream seek error");
  position_ = target;  // beyond the end is allowed; a later write fills the gap with zeros
  return position_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream write error");
  data_.resize(static_cast<size_t>(newSize));
  // Keeps the position inside the data after a shrink.
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // Empties first, so nothing of the old content survives a shorter source. The position ends at 0
  // ready for reading.
  SetSize(0);
  CopyFrom(source, 0);
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
  // An empty memory stream writes nothing, so the target is not asked for a zero-byte write.
  if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

}  // namespace quillo
