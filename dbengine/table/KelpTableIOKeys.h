#pragma once
// Index keys of the table I/O. A record's key for one index is coded as one
// byte string whose plain byte order (memcmp) is the order of comparing its
// fields one by one: texts become their collation sort key and a NUL, numbers
// fixed-width big-endian forms that sort like the values. Every field's form
// is self-delimiting, so the key of the first k fields is a prefix of the
// whole key. The table I/O caches these strings per record (KelpKeyCache.h),
// so a binary search compares bytes in memory instead of reading and
// decoding the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/KelpKeyCache.h"

namespace quillo {

// A plain (decoded) field value: the slot's bytes, or a blob's data.
struct TKelpPlainValue {
  const uint8_t* Data = nullptr;
  std::size_t Size = 0;
};

class TFieldBufferItem;

// The value a field buffer item holds: its bytes, or a blob stream's content
// (loaded first); nothing for an item without a value.
TKelpPlainValue PlainValueOf(const TFieldBufferItem& item);

// Texts of the key: String and FixedChar up to their NUL, blobs up to the
// first NUL, both GBK, answered as UTF-8.
std::string KeyText(int fieldType, TKelpPlainValue value);
bool IsTextKeyType(int fieldType);

// Appends the coded form of one field value to key.
void AppendKeyPart(std::string& key, int fieldType, TKelpPlainValue value, bool caseInsensitive);

// Compares a search key with a stored key; the search key may cover only the
// first fields of the index. -1, 0 or 1 before any descending negation.
int CompareCodedKeys(std::string_view key, std::string_view stored);

// How the coded keys of one index compare. Time and DateTime fields are equal
// when less than a second apart, which no byte order can say, so an index
// with such a field compares its keys field by field (the others as bytes);
// any other index compares the whole keys as bytes.
class TKelpKeyLayout {
 public:
  TKelpKeyLayout() = default;
  // The field types of the index's fields, in key order.
  explicit TKelpKeyLayout(const std::vector<int>& fieldTypes);
  int Compare(std::string_view key, std::string_view stored) const;
  // Whole keys compare as bytes: equal keys are then the same bytes.
  bool ComparesBytes() const { return parts_.empty(); }
  // A Time or DateTime field is the last and only such part: keys sorted on
  // their bytes are then in Compare's order, but for keys of equal leading
  // parts whose times lie less than a second apart.
  bool ToleranceOnlyInLastPart() const;
  // The key's DateTime is not a number: equal to every time, it orders nothing.
  bool HasUnorderedTime(std::string_view key) const;

 private:
  std::vector<int> parts_;  // field types; empty: whole keys as bytes
};

// One field: a key value against a stored value of the same type. Texts
// compare in the database collation (without case when asked; with Partial
// only over the key text's length); Time and DateTime as the expressions
// compare them (less than a second apart: equal); other numbers by value;
// equality first, then "key less than stored" gives -1, otherwise 1.
int CompareFieldValue(TKelpPlainValue key, TKelpPlainValue stored, int fieldType, bool caseInsensitive,
                      bool partial);

}  // namespace quillo
