/*
 * Implements THash_SHA's block transform and digest output, and a password hash built on them.
 * Each 64-byte block updates five 32-bit state words, and StoreDigest writes those words out as
 * the digest.
 */
#include "dbengine/Hash_SHA.h"

#include "platform/ByteCoding.h"

namespace quillo {
namespace {
// n must be 1..31, since a shift by 32 - n is otherwise undefined; only 5 and 30 are used.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

void THash_SHA::Transform(const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = GetBE32(block + 4 * i);
  // The 16 big-endian block words are extended to 80, each the XOR of four earlier ones.
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t temp = Rol(a, 5) + f + e + k + w[t];
    // The working words shift down one place each round, with b rotated by 30 into c.
    e = d; d = c; c = Rol(b, 30); b = a; a = temp;
  }
  // The round results are added to the state modulo 2^32, which carries into the next block.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void THash_SHA::StoreDigest() {
  // Writes twenty digest bytes, state word 0 first, each word big-endian.
  for (int i = 0; i < 5; ++i) PutBE32(digest_ + 4 * i, state_[i]);
}

std::string HashPassword(std::string_view password) {
  // The password is hashed through THash::CalcString, with NewHash<THash_SHA> as the factory.
  return THash::CalcString(&NewHash<THash_SHA>, nullptr, password);
}

}  // namespace quillo
