#include "dbengine/dataset/internal/MemorySortKey.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Collation.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {

template <class T>
T Load(std::string_view bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
  return value;
}

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// Big-endian with the sign bit flipped: byte order is numeric order.
void AppendInteger(std::string& key, int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// IEEE bits made monotonic: negatives inverted, positives with the sign bit set.
void AppendDouble(std::string& key, double value) {
  if (value == 0) value = 0;  // -0 sorts with +0
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// Collation keys hold no zero byte, so a zero ends the text and a shorter
// text sorts before a longer one it begins.
void AppendText(std::string& key, std::string_view gbk) {
  key += CollationSortKey(GbkToUtf8(gbk), false);
  key.push_back('\0');
}

}  // namespace

bool CanSortOn(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime: return true;
    default: return false;
  }
}

void AppendSortKey(std::string& key, TFieldType type, bool hasValue, std::string_view native,
                   std::string_view blobText) {
  if (!hasValue) {
    key.push_back('\0');
    return;
  }
  key.push_back('\1');
  switch (type) {
    case ftString:
    case ftFixedChar: AppendText(key, UpToNul(native)); break;
    case ftMemo:
    case ftFmtMemo: AppendText(key, UpToNul(blobText)); break;
    case ftSmallint: AppendInteger(key, Load<int16_t>(native)); break;
    case ftWord: AppendInteger(key, Load<uint16_t>(native)); break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: AppendInteger(key, Load<int32_t>(native)); break;
    case ftLargeint: AppendInteger(key, Load<int64_t>(native)); break;
    case ftBoolean: key.push_back(Load<int16_t>(native) != 0 ? '\1' : '\0'); break;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: AppendDouble(key, Load<double>(native)); break;
    default: break;
  }
}

}  // namespace quillo
