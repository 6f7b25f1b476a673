/*
 * The engine's SHA block transform and big-endian digest, using THash_MD4's buffering with a
 * big-endian bit length. HashPassword converts a UTF-8 password to GBK bytes and returns the
 * default MIME64 text of this digest.
 */
#include "dbengine/coding/Hash_SHA.h"

#include "platform/files/ByteCoding.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

void THash_SHA::Transform(const uint8_t* block) {
  uint32_t w[80];
  // Words are read big-endian, unlike MD4 and RIPEMD-160.
  for (int i = 0; i < 16; ++i) w[i] = GetBE32(block + 4 * i);
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  // Each step forms the new a from a rotated by 5, the round function, e, the constant and the
  // word; b is rotated by 30 on its way into c.
  auto step = [&](uint32_t f, uint32_t k, uint32_t wt) {
    uint32_t temp = Rol(a, 5) + f + e + k + wt;
    e = d; d = c; c = Rol(b, 30); b = a; a = temp;
  };
  for (int t = 0; t < 20; ++t) step((b & c) | (~b & d), 0x5A827999, w[t]);
  for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ED9EBA1, w[t]);
  for (int t = 40; t < 60; ++t) step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[t]);
  for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xCA62C1D6, w[t]);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void THash_SHA::StoreDigest() {
  // All five words are written big-endian, replacing the base class's little-endian store.
  for (int i = 0; i < 5; ++i) PutBE32(digest_ + 4 * i, state_[i]);
}

std::string HashPassword(std::string_view password) {
  // A null digest pointer asks for the text only; format 0 gives MIME64.
  return THash::CalcString(&NewHash<THash_SHA>, nullptr, Utf8ToGbk(password));
}

}  // namespace quillo
