/*
 * Fixed-size helpers of the table format: slot widths per field type, name and hex-text checks, a
 * clock-seeded byte filler, and a process-wide registry that maps memory-database names to
 * caller-owned streams. Registering hands out a name built from a counter, and lookup and removal
 * parse that name back to the counter value under the same mutex.
 */
#include "dbengine/format/KelpDBHelpers.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <random>

#include "platform/files/DatabaseError.h"
#include "platform/text/IntegerText.h"

namespace quillo {

// String and FixedChar slots take one byte more than size for the closing NUL, so size 10 gives
// 11; blob types take no inline bytes here.
int GetFieldDataSize(int fieldType, int size) {
  switch (fieldType) {
    case ftString:
    case ftFixedChar:
      return size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
      return 0;
    default:
      DatabaseError("General error");
  }
}

bool IsValidDBName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < 32) return false;
  return true;
}

bool IsHexChar(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

bool IsHexText(std::string_view text) {
  for (char c : text)
    if (!IsHexChar(c)) return false;
  return true;
}

bool IsValidMemoryDBName(std::string_view name) {
  return !name.empty() && name[0] == ':' && IsHexText(name.substr(1));
}

bool IsIntegerText(std::string_view text) {
  int32_t value;
  return TryStrToInt(text, value);
}

void RandomFill(void* buffer, std::size_t count, uint8_t low, uint8_t high) {
  std::mt19937 gen(static_cast<uint32_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  // When high is below low the range shrinks to 0..0 and every byte becomes low; with low 65 and
  // high 70, each byte is 65 to 70.
  std::uniform_int_distribution<int> dist(0, high >= low ? high - low : 0);
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(low + dist(gen));
}

namespace {

// Shared by all registry calls under the one mutex; next counts up from 1 and is never reused, so
// a stale name cannot later reach a different stream.
struct MemoryRegistry {
  std::mutex mutex;
  std::map<uint64_t, TStream*> streams;
  uint64_t next = 1;
};

MemoryRegistry& Registry() {
  static MemoryRegistry registry;
  return registry;
}

// The number a memory name spells; false for names that spell none.
bool MemoryNameNumber(std::string_view name, uint64_t& number) {
  // Rejects ":" alone and more than 16 digits, the most a uint64 holds; from_chars reads either
  // letter case.
  if (!IsValidMemoryDBName(name) || name.size() < 2 || name.size() > 17) return false;
  auto digits = name.substr(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::string RegisterMemoryDBStream(TStream* stream) {
  auto& reg = Registry();
  std::lock_guard guard(reg.mutex);
  uint64_t id = reg.next++;
  reg.streams[id] = stream;
  char digits[17];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, id, 16);
  (void)ec;
  std::string name = ":" + std::string(digits, end);
  // Upper-cased, so id 26 gives ":1A".
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void UnregisterMemoryDBStream(std::string_view name) {
  uint64_t id;
  if (!MemoryNameNumber(name, id)) return;
  auto& reg = Registry();
  std::lock_guard guard(reg.mutex);
  reg.streams.erase(id);
}

TStream* GetMemoryDBStream(std::string_view name) {
  uint64_t id;
  if (!MemoryNameNumber(name, id)) return nullptr;
  auto& reg = Registry();
  std::lock_guard guard(reg.mutex);
  auto it = reg.streams.find(id);
  return it == reg.streams.end() ? nullptr : it->second;
}

}  // namespace quillo
