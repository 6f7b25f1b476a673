#pragma once
// Byte streams in the shape the engine expects of the platform: a position,
// a size, reads that may come up short and the checked forms that raise.
// TMemoryStream keeps its bytes in one growable block reachable by Memory().
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/DatabaseError.h"

namespace quillo {

// A short read or write; a database error, as the engine reports it.
class EStreamError : public EDatabaseError {
 public:
  explicit EStreamError(const std::string& message) : EDatabaseError(message) {}
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to `count` bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes `count` bytes; answers how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; answers the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t newSize) = 0;

  virtual int64_t Size();
  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

  // Exactly `count` bytes or the database error "Stream read error".
  void ReadBuffer(void* buffer, int64_t count);
  // Exactly `count` bytes or the database error "Stream write error".
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from source's position; count 0 copies all of
  // source from its start. Answers the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  // The rest of the stream from its position, and writing a byte string.
  std::string ReadAll();
  void WriteString(std::string_view bytes) {
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  // Empties the stream and puts the position to 0.
  void Clear();
  // Replaces the content with all of source (position 0) / writes all of it.
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target);
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

}  // namespace quillo
