/*
 * Provides the shared parts of the hash objects: wiping the digest on destruction, turning a
 * digest into hex or base64-alphabet text, and one-shot hashing of a buffer or string. CalcBuffer
 * makes a fresh object through the class's factory, runs Init, Calc and Done, copies out the raw
 * digest if asked, and returns the digest's text form.
 */
#include "dbengine/coding/HashBase.h"

#include <cstring>

namespace quillo {

THash::~THash() {
  // Leave no digest behind in freed memory.
  volatile uint8_t* p = digest_;
  for (std::size_t i = 0; i < sizeof digest_; ++i) p[i] = 0;
}

std::string THash::DigestStr(int format) const {
  // A format of 0 means 64. Format 16 gives hex, 64 gives the base64 alphabet, and any other value
  // gives the raw digest bytes as a string.
  if (format == 0) format = 64;
  if (format == 16) return BufferToHex(DigestKey(), DigestKeySize());
  if (format == 64) return BufferToMIME64(DigestKey(), DigestKeySize());
  return std::string(reinterpret_cast<const char*>(DigestKey()),
                     static_cast<std::size_t>(DigestKeySize()));
}

std::string THash::CalcString(THashClass hashClass, uint8_t* digest, std::string_view text) {
  return CalcBuffer(hashClass, digest, text.data(), static_cast<int>(text.size()));
}

std::string THash::CalcBuffer(THashClass hashClass, uint8_t* digest, const void* buffer,
                              int size) {
  std::unique_ptr<THash> h = hashClass();
  h->Init();
  h->Calc(buffer, size);
  h->Done();
  // digest must hold DigestKeySize bytes; a null pointer skips the copy.
  if (digest) std::memcpy(digest, h->DigestKey(), static_cast<std::size_t>(h->DigestKeySize()));
  return h->DigestStr(0);
}

namespace {
// A negative size means the buffer is a NUL-terminated string, and its length is used; a null
// buffer then counts as empty.
int EffectiveSize(const void* buffer, int size) {
  if (size >= 0) return size;
  return buffer ? static_cast<int>(std::strlen(static_cast<const char*>(buffer))) : 0;
}
}  // namespace

std::string BufferToHex(const void* buffer, int size) {
  static const char digits[] = "0123456789ABCDEF";
  size = EffectiveSize(buffer, size);
  auto b = static_cast<const uint8_t*>(buffer);
  std::string s;
  s.reserve(static_cast<std::size_t>(size) * 2);
  for (int i = 0; i < size; ++i) {
    // High nibble first, with upper-case digits; for example, byte 0x3A gives "3A".
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

std::string BufferToMIME64(const void* buffer, int size) {
  static const char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size = EffectiveSize(buffer, size);
  auto b = static_cast<const uint8_t*>(buffer);
  std::string s;
  for (int i = 0; i < size; i += 3) {
    // Three bytes form a 24-bit group that is cut into four 6-bit indexes; bytes past the end
    // count as 0.
    uint32_t group = uint32_t(b[i]) << 16;
    if (i + 1 < size) group |= uint32_t(b[i + 1]) << 8;
    if (i + 2 < size) group |= b[i + 2];
    int parts[4] = {int(group >> 18) & 63, int(group >> 12) & 63, int(group >> 6) & 63,
                    int(group) & 63};
    int last = 3;
    while (last >= 0 && parts[last] == 0) --last;
    for (int k = 0; k <= last; ++k) s += alphabet[parts[k]];
  }
  // One leftover byte adds "==" and two leftover bytes add "=".
  if (size % 3 == 1) s += "==";
  if (size % 3 == 2) s += "=";
  return s;
}

}  // namespace quillo
