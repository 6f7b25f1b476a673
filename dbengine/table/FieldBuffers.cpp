/*
 * Holds one record's field values and turns them into text for messages. An item points at bytes
 * it borrows, owns a zeroed block from AllocBuffer, or, for a blob type, keeps a TOptimBlobStream
 * pointer in Buffer. FreeBuffer, which the destructor runs, deletes owned memory as a stream or as
 * bytes, chosen by FieldType. AsString reads each type's stored form and returns "" when it
 * cannot.
 */
#include "dbengine/table/FieldBuffers.h"

#include <cstring>

#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/data/FieldType.h"
#include "platform/text/NumberText.h"
#include "platform/text/TextCodec.h"

namespace quillo {

bool TFieldBufferItem::IsBlob() const { return IsBlobFieldType(FieldType); }

TOptimBlobStream* TFieldBufferItem::BlobStream() const {
  return IsBlob() ? static_cast<TOptimBlobStream*>(Buffer) : nullptr;
}

uint8_t* TFieldBufferItem::DataBuf() {
  if (!IsBlob()) return static_cast<uint8_t*>(Buffer);
  TOptimBlobStream* s = BlobStream();
  // A blob item whose slot held no stream has no bytes to load.
  if (!s) return nullptr;
  s->LoadBlob();
  return s->Memory();
}

void TFieldBufferItem::AllocBuffer(int size) {
  FreeBuffer();
  // A size of 0 or less still gets one byte, so Buffer is non-null afterwards, while FieldSize
  // keeps the size given.
  Buffer = new uint8_t[std::size_t(size > 0 ? size : 1)]();
  FieldSize = size;
  MemAlloc = true;
}

void TFieldBufferItem::FreeBuffer() {
  // Only memory the item owns is freed; buffers and streams it borrowed are left alone.
  if (!MemAlloc || !Buffer) return;
  if (IsBlob())
    delete static_cast<TOptimBlobStream*>(Buffer);
  else
    delete[] static_cast<uint8_t*>(Buffer);
  Buffer = nullptr;
  MemAlloc = false;
}

namespace {
template <typename T>
bool Load(const void* buffer, int size, T& value) {
  // Too few bytes for the type, e.g. a 2-byte buffer read as int32, returns false and so gives
  // empty text.
  if (!buffer || size < int(sizeof(T))) return false;
  std::memcpy(&value, buffer, sizeof(T));
  return true;
}

std::string TextUpToNul(const uint8_t* p, std::size_t size) {
  if (!p || size == 0) return {};  // an empty blob has no bytes at all
  const void* nul = std::memchr(p, 0, size);
  // Stops at the first NUL or at size: the bytes 'A', 'B', 0, 'C' with size 4 convert just "AB".
  std::size_t n = nul ? std::size_t(static_cast<const uint8_t*>(nul) - p) : size;
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

std::string ValueText(const TFieldBufferItem& item) {
  const void* b = item.Buffer;
  const int size = item.FieldSize;
  switch (item.FieldType) {
    case ftString:
    case ftFixedChar:
      if (!b || size <= 0) return "";
      return TextUpToNul(static_cast<const uint8_t*>(b), std::size_t(size));
    case ftSmallint: {
      int16_t v;
      return Load(b, size, v) ? IntToStr(v) : "";
    }
    case ftWord: {
      uint16_t v;
      return Load(b, size, v) ? IntToStr(v) : "";
    }
    case ftInteger:
    case ftAutoInc: {
      int32_t v;
      return Load(b, size, v) ? IntToStr(v) : "";
    }
    case ftLargeint: {
      int64_t v;
      return Load(b, size, v) ? IntToStr(v) : "";
    }
    case ftBoolean: {
      uint16_t v;
      return Load(b, size, v) ? (v != 0 ? "True" : "False") : "";
    }
    case ftFloat:
    case ftCurrency: {
      double v;
      return Load(b, size, v) ? FloatToStr(v) : "";
    }
    case ftDate: {
      int32_t day;
      TDateTime dt;
      // The day number becomes the date part of a timestamp with 0 ms; a day the conversion
      // refuses gives empty text.
      if (!Load(b, size, day) || !TryTimeStampToDateTime(TTimeStamp{0, day}, dt)) return "";
      return DateToStr(dt);
    }
    case ftTime: {
      int32_t ms;
      TDateTime dt;
      // The milliseconds fill the time part, with DateDelta as the date.
      if (!Load(b, size, ms) || !TryTimeStampToDateTime(TTimeStamp{ms, DateDelta}, dt)) return "";
      return TimeToStr(dt);
    }
    case ftDateTime: {
      double msecs;
      TTimeStamp stamp;
      TDateTime dt;
      if (!Load(b, size, msecs) || !TryMSecsToTimeStamp(msecs, stamp) || !TryTimeStampToDateTime(stamp, dt))
        return "";
      return DateTimeToStr(dt);
    }
    default:
      if (item.IsBlob()) {
        TOptimBlobStream* s = item.BlobStream();
        if (!s) return "";
        std::string_view bytes = s->Bytes();
        return TextUpToNul(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      }
      return "";
  }
}
}  // namespace

std::string TFieldBufferItem::AsString() const {
  // Only database errors become empty text; other exceptions still reach the caller.
  try {
    return ValueText(*this);
  } catch (const EDatabaseError&) {
    return "";
  }
}

TFieldBufferItem& TFieldBuffers::Add(void* buffer, int fieldType, int fieldSize) {
  TFieldBufferItem& item = items_.emplace_back();
  item.FieldType = fieldType;
  item.FieldSize = fieldSize;
  if (IsBlobFieldType(fieldType)) {
    TOptimBlobStream* stream = nullptr;
    // memcpy reads the pointer out of the slot without needing alignment. MemAlloc stays false, so
    // the item never deletes this stream.
    if (buffer) std::memcpy(&stream, buffer, sizeof stream);
    item.Buffer = stream;
  } else {
    item.Buffer = buffer;
  }
  return item;
}

TFieldBufferItem& TFieldBuffers::AddBlob(TOptimBlobStream* stream, int fieldType) {
  // Add with no slot leaves Buffer null; the stream is set here instead, again without ownership.
  auto& item = Add(nullptr, fieldType, 0);
  item.Buffer = stream;
  return item;
}

}  // namespace quillo
