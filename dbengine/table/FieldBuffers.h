#pragma once
// One record's values on their way between a dataset and the table I/O.
// Values travel in their stored form: String and FixedChar as GBK bytes,
// NUL-terminated in a slot of size + 1 bytes; numbers as their binary values;
// Date as an int32 day number (0001-01-01 is day 1), Time as int32
// milliseconds, DateTime as a double of day number x 86 400 000 +
// milliseconds; Boolean as 16 bits. A blob field's value is a TOptimBlobStream.
#include <cstdint>
#include <deque>
#include <string>

namespace quillo {

class TOptimBlobStream;

class TFieldBufferItem {
 public:
  TFieldBufferItem() = default;
  ~TFieldBufferItem() { FreeBuffer(); }
  TFieldBufferItem(const TFieldBufferItem&) = delete;
  TFieldBufferItem& operator=(const TFieldBufferItem&) = delete;

  // Address of the value's bytes; for a blob field the TOptimBlobStream.
  void* Buffer = nullptr;
  int FieldType = 0;
  int FieldSize = 0;  // bytes of the value (0 for blobs)
  bool MemAlloc = false;  // the item owns Buffer
  bool Active = true;     // false: the dataset has no field for it

  bool IsBlob() const;
  TOptimBlobStream* BlobStream() const;
  // The blob stream's bytes (loaded first) for a blob item, Buffer otherwise.
  uint8_t* DataBuf();
  // Gives the item a zeroed block of its own of size bytes.
  void AllocBuffer(int size);
  void FreeBuffer();
  // The value as text (UTF-8), for messages; "" when it cannot be converted.
  std::string AsString() const;
};

class TFieldBuffers {
 public:
  // For a blob type, buffer is the address of a record-buffer slot that
  // holds a TOptimBlobStream pointer and the item takes that stream; for any
  // other type the address itself.
  TFieldBufferItem& Add(void* buffer, int fieldType, int fieldSize);
  // A blob item for the given stream.
  TFieldBufferItem& AddBlob(TOptimBlobStream* stream, int fieldType);
  int Count() const { return int(items_.size()); }
  TFieldBufferItem& Items(int i) { return items_.at(std::size_t(i)); }
  const TFieldBufferItem& Items(int i) const { return items_.at(std::size_t(i)); }
  void Clear() { items_.clear(); }

  // Deferred decoding. Flags (one byte per table field, by field index), when
  // set, receive for every field a read fills: 0 when its value was decoded
  // into its buffer, 1 when it was left coded in Image (a copy of the
  // record's stored bytes, record size long) for its first reader to decode.
  // Without Image every field is decoded at the read.
  uint8_t* DeferredFlags = nullptr;
  uint8_t* DeferredImage = nullptr;
  // With Image: only text fields are left coded; numbers, dates and flags
  // (one cipher block each) are decoded at the read, side by side. For a
  // pass that tests a record's flags before it reads its texts.
  bool DeferTextsOnly = false;

 private:
  // Items stay where they are as others are added (callers keep references);
  // a record's items come in a few blocks rather than one allocation each.
  std::deque<TFieldBufferItem> items_;
};

}  // namespace quillo
