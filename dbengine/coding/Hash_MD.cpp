/*
 * MD4 and the 64-byte block machinery that RIPEMD-160 and the engine's SHA inherit. Calc gathers
 * input in buffer_ and calls the virtual Transform for each full block. Done pads the last block,
 * places the bit length as BigEndianLength selects, and calls StoreDigest, which subclasses
 * override for their word order. Init must come before Calc, because count_ decides where the
 * buffered bytes resume.
 */
#include "dbengine/coding/Hash_MD.h"

#include <algorithm>
#include <cstring>

#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

void THash_MD4::Init() {
  // state_[4] is set for the five-word subclasses; MD4's Transform and StoreDigest use only four
  // words.
  count_ = 0;
  std::memset(buffer_, 0, sizeof buffer_);
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
  state_[4] = 0xC3D2E1F0;
}

void THash_MD4::Calc(const void* data, int size) {
  if (size <= 0 || data == nullptr) return;
  auto in = static_cast<const uint8_t*>(data);
  // fill counts the bytes left in buffer_ by earlier calls; for example, count_ 70 means 6 bytes
  // are waiting.
  std::size_t fill = count_ % 64;
  count_ += static_cast<uint32_t>(size);
  std::size_t left = static_cast<std::size_t>(size);
  while (left > 0) {
    // With fill 60 and size 10, 4 bytes complete the block and are transformed, then 6 bytes start
    // the next block.
    std::size_t n = std::min<std::size_t>(64 - fill, left);
    std::memcpy(buffer_ + fill, in, n);
    fill += n;
    in += n;
    left -= n;
    if (fill == 64) {
      Transform(buffer_);
      fill = 0;
    }
  }
}

void THash_MD4::Done() {
  std::size_t fill = count_ % 64;
  buffer_[fill] = 0x80;
  std::memset(buffer_ + fill + 1, 0, 63 - fill);
  // With fill 56 or more there is no room for the 8-byte length. The padded block is transformed
  // and a zeroed block carries the length; for example, at fill 56 the 0x80 goes at 56 and the
  // length goes into the next block.
  if (fill >= 56) {
    Transform(buffer_);
    std::memset(buffer_, 0, sizeof buffer_);
  }
  uint32_t bits = count_ * 8;  // low 32 bits only; the high word stays 0
  // The other length bytes are already zero from the memsets. Big-endian puts the 32 bits at
  // 60..63, little-endian at 56..59.
  if (BigEndianLength()) {
    PutBE32(buffer_ + 60, bits);
  } else {
    PutLE32(buffer_ + 56, bits);
  }
  Transform(buffer_);
  // Clears the last block so no input bytes stay in the object.
  std::memset(buffer_, 0, sizeof buffer_);
  StoreDigest();
}

void THash_MD4::StoreDigest() {
  // DigestKeySize()/4 gives 4 words for MD4 and 5 for RIPEMD-160, each written little-endian.
  for (int i = 0; i < DigestKeySize() / 4; ++i) PutLE32(digest_ + 4 * i, state_[i]);
}

void THash_MD4::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = GetLE32(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

  auto f = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
  auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
  auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };

  static const int r1[4] = {3, 7, 11, 19};
  for (int i = 0; i < 16; ++i) {
    // Round one adds no constant. The rotation amounts cycle every four steps, and the register
    // renaming replaces shuffling a, b, c, d.
    uint32_t t = Rol(a + f(b, c, d) + x[i], r1[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  static const int order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static const int r2[4] = {3, 5, 9, 13};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rol(a + g(b, c, d) + x[order2[i]] + 0x5A827999, r2[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  static const int r3[4] = {3, 9, 11, 15};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rol(a + h(b, c, d) + x[order3[i]] + 0x6ED9EBA1, r3[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

}  // namespace quillo
