/*
 * Turns field values into index key bytes and compares keys. AppendKeyPart codes each value so
 * that memcmp over the joined parts follows a field-by-field comparison: signed integers get their
 * sign bit flipped and are written big-endian, doubles go through OrderedDouble, and texts become
 * a collation sort key ended by a NUL. CompareCodedKeys compares such keys as bytes, treating a
 * search key that is a prefix of the stored key as equal. TKelpKeyLayout, given a Time or DateTime
 * field, instead walks the parts by CodedWidth and decodes the times again for CompareTimes.
 * CompareFieldValue compares plain values directly, without coding them.
 */
#include "dbengine/table/KelpTableIOKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/text/Collation.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/data/FieldType.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {
template <typename T>
T LoadValue(TKelpPlainValue v) {
  T out{};
  // A null Data gives a zero-initialized value; a Size smaller than T copies only the first Size
  // bytes and leaves the rest zero.
  if (v.Data) std::memcpy(&out, v.Data, std::min(sizeof(T), v.Size));
  return out;
}

template <typename U>
void AppendBigEndian(std::string& key, U bits) {
  // Most significant byte first, so memcmp over the bytes orders them as unsigned numbers of U's
  // width.
  for (int shift = int(sizeof(U)) * 8 - 8; shift >= 0; shift -= 8) key.push_back(char(uint8_t(bits >> shift)));
}

// Doubles as unsigned bits that sort like the values; -0 counts as 0.
uint64_t OrderedDouble(double d) {
  // -0 == 0 holds, so -0 is rewritten as +0 and both get one code.
  if (d == 0) d = 0;
  uint64_t bits = std::bit_cast<uint64_t>(d);
  // Negatives get all bits flipped, so a larger magnitude sorts lower; non-negatives get the sign
  // bit set, so they sort above every negative. Example: 1.0 (0x3FF0000000000000) becomes
  // 0xBFF0000000000000, and -1.0 (0xBFF0000000000000) becomes 0x400FFFFFFFFFFFFF.
  return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

template <typename T>
int CompareValues(T a, T b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

double FromOrderedDouble(uint64_t bits) {
  // Inverse of OrderedDouble: a set top bit marks a non-negative value, whose sign bit is cleared;
  // otherwise every bit is flipped back.
  return std::bit_cast<double>((bits >> 63) ? bits & ~(uint64_t(1) << 63) : ~bits);
}

uint64_t ReadBigEndian(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(p[i]);
  return v;
}

// Bytes of a field's coded form; -1 for a text, which ends at its NUL.
int CodedWidth(int fieldType) {
  if (IsTextKeyType(fieldType)) return -1;
  switch (fieldType) {
    case ftBoolean: return 1;
    case ftSmallint:
    case ftWord: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    // Types AppendKeyPart does not code add no bytes, so their width is 0.
    default: return 0;
  }
}
}  // namespace

TKelpPlainValue PlainValueOf(const TFieldBufferItem& item) {
  if (item.IsBlob()) {
    TOptimBlobStream* s = item.BlobStream();
    // A blob item without a stream has no value: Data stays null.
    if (!s) return {};
    std::string_view bytes = s->Bytes();
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }
  if (!item.Buffer || item.FieldSize <= 0) return {};
  return {static_cast<const uint8_t*>(item.Buffer), std::size_t(item.FieldSize)};
}

bool IsTextKeyType(int fieldType) {
  return fieldType == ftString || fieldType == ftFixedChar || IsBlobFieldType(fieldType);
}

std::string KeyText(int, TKelpPlainValue value) {
  if (!value.Data) return {};
  const void* nul = std::memchr(value.Data, 0, value.Size);
  // The text ends at the first NUL, or at Size when there is none.
  std::size_t n = nul ? std::size_t(static_cast<const uint8_t*>(nul) - value.Data) : value.Size;
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(value.Data), n));
}

void AppendKeyPart(std::string& key, int fieldType, TKelpPlainValue value, bool caseInsensitive) {
  if (IsTextKeyType(fieldType)) {
    key += CollationSortKey(KeyText(fieldType, value), caseInsensitive);
    key.push_back('\0');  // sort keys hold no NUL: it ends the part and sorts first
    return;
  }
  switch (fieldType) {
    case ftSmallint:
      // Flipping the sign bit puts negatives below positives in unsigned order: -1 (0xFFFF)
      // becomes 0x7FFF, and 0 becomes 0x8000.
      AppendBigEndian(key, uint16_t(uint16_t(LoadValue<int16_t>(value)) ^ 0x8000u));
      break;
    case ftWord:
      AppendBigEndian(key, LoadValue<uint16_t>(value));
      break;
    case ftBoolean:
      // The value is read as two bytes but coded as one byte: 1 for any non-zero value, else 0.
      key.push_back(LoadValue<uint16_t>(value) != 0 ? 1 : 0);
      break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      AppendBigEndian(key, uint32_t(LoadValue<int32_t>(value)) ^ 0x80000000u);
      break;
    case ftLargeint:
      AppendBigEndian(key, uint64_t(LoadValue<int64_t>(value)) ^ (uint64_t(1) << 63));
      break;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      AppendBigEndian(key, OrderedDouble(LoadValue<double>(value)));
      break;
    default:
      break;  // other types compare equal
  }
}

int CompareCodedKeys(std::string_view key, std::string_view stored) {
  std::size_t n = std::min(key.size(), stored.size());
  int c = n ? std::memcmp(key.data(), stored.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  // Parts are self-delimiting: a whole search key that matches the start of
  // the stored key equals its first fields.
  return key.size() <= stored.size() ? 0 : 1;
}

TKelpKeyLayout::TKelpKeyLayout(const std::vector<int>& fieldTypes) {
  // parts_ is filled only when some field is Time or DateTime; otherwise it stays empty and
  // Compare falls back to whole-key bytes.
  for (int type : fieldTypes)
    if (type == ftTime || type == ftDateTime) parts_ = fieldTypes;
}

bool TKelpKeyLayout::ToleranceOnlyInLastPart() const {
  if (parts_.empty()) return false;
  // parts_ is non-empty only with a Time or DateTime field, so when none comes before the last
  // part, the last part is that field.
  for (std::size_t k = 0; k + 1 < parts_.size(); ++k)
    if (parts_[k] == ftTime || parts_[k] == ftDateTime) return false;
  return true;
}

bool TKelpKeyLayout::HasUnorderedTime(std::string_view key) const {
  std::size_t at = 0;
  for (int type : parts_) {
    const int width = CodedWidth(type);
    if (width < 0) {
      // A text part is skipped past its NUL; without one, at goes past the end and the next width
      // check returns false.
      at = std::min(key.find('\0', at), key.size()) + 1;
      continue;
    }
    if (at + std::size_t(width) > key.size()) return false;
    if (type == ftDateTime && std::isnan(FromOrderedDouble(ReadBigEndian(key.data() + at, 8)))) return true;
    at += std::size_t(width);
  }
  return false;
}

int TKelpKeyLayout::Compare(std::string_view key, std::string_view stored) const {
  if (parts_.empty()) return CompareCodedKeys(key, stored);
  std::size_t k = 0, s = 0;
  for (int type : parts_) {
    if (k >= key.size()) return 0;  // the key covers only the leading fields
    // The stored key ran out while the search key still has parts, so the search key sorts after.
    if (s >= stored.size()) return 1;
    int c = 0;
    const int width = CodedWidth(type);
    if (width < 0) {
      // A text part ends at its NUL (sort keys hold none); as bytes, a
      // shorter part that is a prefix of the other sorts first.
      const std::size_t kEnd = std::min(key.find('\0', k), key.size());
      const std::size_t sEnd = std::min(stored.find('\0', s), stored.size());
      c = CompareCodedKeys(key.substr(k, kEnd - k), stored.substr(s, sEnd - s));
      // CompareCodedKeys calls a shorter key part equal to a longer stored part it prefixes;
      // within one text part, that prefix must sort first instead.
      if (c == 0 && kEnd - k < sEnd - s) c = -1;
      k = kEnd + 1;
      s = sEnd + 1;
    } else if (k + std::size_t(width) > key.size() || s + std::size_t(width) > stored.size()) {
      // A fixed-width part cut short in either key falls back to comparing the remaining bytes.
      return CompareCodedKeys(key.substr(k), stored.substr(s));
    } else {
      if (type == ftTime) {
        // Undoes AppendKeyPart's sign-bit flip to recover the int32 time for CompareTimes.
        const auto a = int32_t(uint32_t(ReadBigEndian(key.data() + k, 4)) ^ 0x80000000u);
        const auto b = int32_t(uint32_t(ReadBigEndian(stored.data() + s, 4)) ^ 0x80000000u);
        c = CompareTimes(double(a), double(b));
      } else if (type == ftDateTime) {
        c = CompareTimes(FromOrderedDouble(ReadBigEndian(key.data() + k, 8)),
                         FromOrderedDouble(ReadBigEndian(stored.data() + s, 8)));
      } else {
        c = CompareCodedKeys(key.substr(k, std::size_t(width)), stored.substr(s, std::size_t(width)));
      }
      k += std::size_t(width);
      s += std::size_t(width);
    }
    if (c != 0) return c;
  }
  return 0;
}

int CompareFieldValue(TKelpPlainValue key, TKelpPlainValue stored, int fieldType, bool caseInsensitive,
                      bool partial) {
  if (IsTextKeyType(fieldType)) {
    std::string k = KeyText(fieldType, key);
    std::string s = KeyText(fieldType, stored);
    // The UTF-8 character count of the key text is passed as the length used for a Partial
    // comparison.
    return CompareDBStrings(k, s, partial, Utf8CharCount(k), caseInsensitive);
  }
  switch (fieldType) {
    case ftSmallint:
      return CompareValues(LoadValue<int16_t>(key), LoadValue<int16_t>(stored));
    case ftWord:
      return CompareValues(LoadValue<uint16_t>(key), LoadValue<uint16_t>(stored));
    case ftBoolean:
      return CompareValues(LoadValue<uint16_t>(key) != 0, LoadValue<uint16_t>(stored) != 0);
    case ftInteger:
    case ftAutoInc:
    case ftDate:
      return CompareValues(LoadValue<int32_t>(key), LoadValue<int32_t>(stored));
    case ftTime:
      return CompareTimes(double(LoadValue<int32_t>(key)), double(LoadValue<int32_t>(stored)));
    case ftLargeint:
      return CompareValues(LoadValue<int64_t>(key), LoadValue<int64_t>(stored));
    case ftFloat:
    case ftCurrency:
      return CompareValues(LoadValue<double>(key), LoadValue<double>(stored));
    case ftDateTime:
      return CompareTimes(LoadValue<double>(key), LoadValue<double>(stored));
    default:
      return 0;
  }
}

}  // namespace quillo
