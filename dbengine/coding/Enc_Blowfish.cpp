#include "dbengine/coding/Enc_Blowfish.h"

#include <cstring>
#include <utility>

#include "platform/ByteCoding.h"

namespace quillo {
namespace {
#include "dbengine/coding/internal/BlowfishPiDigits.inc"
}  // namespace

void TEnc_Blowfish::EncodeWords(uint32_t& left, uint32_t& right) {
  const uint32_t* p = P();
  const uint32_t* s0 = S(0);
  const uint32_t* s1 = S(1);
  const uint32_t* s2 = S(2);
  const uint32_t* s3 = S(3);
  uint32_t l = left, r = right;
  auto f = [&](uint32_t x) {
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
  };
  for (int i = 0; i < 16; i += 2) {
    l ^= p[i];
    r ^= f(l);
    r ^= p[i + 1];
    l ^= f(r);
  }
  left = r ^ p[17];
  right = l ^ p[16];
}

void TEnc_Blowfish::Encode(uint8_t* block) {
  uint32_t l = GetBE32(block), r = GetBE32(block + 4);
  EncodeWords(l, r);
  PutBE32(block, l);
  PutBE32(block + 4, r);
}

void TEnc_Blowfish::Decode(uint8_t* block) {
  const uint32_t* p = P();
  const uint32_t* s0 = S(0);
  const uint32_t* s1 = S(1);
  const uint32_t* s2 = S(2);
  const uint32_t* s3 = S(3);
  auto f = [&](uint32_t x) {
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
  };
  uint32_t l = GetBE32(block), r = GetBE32(block + 4);
  for (int i = 17; i > 1; i -= 2) {
    l ^= p[i];
    r ^= f(l);
    r ^= p[i - 1];
    l ^= f(r);
  }
  PutBE32(block, r ^ p[0]);
  PutBE32(block + 4, l ^ p[1]);
}

void TEnc_Blowfish::DecodeBlocks(uint8_t* blocks, int count) {
  const uint32_t* p = P();
  const uint32_t* s0 = S(0);
  const uint32_t* s1 = S(1);
  const uint32_t* s2 = S(2);
  const uint32_t* s3 = S(3);
  auto f = [&](uint32_t x) {
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
  };
  int b = 0;
  for (; b + 2 <= count; b += 2) {
    uint8_t* x = blocks + 8 * b;
    uint8_t* y = x + 8;
    uint32_t l1 = GetBE32(x), r1 = GetBE32(x + 4), l2 = GetBE32(y), r2 = GetBE32(y + 4);
    for (int i = 17; i > 1; i -= 2) {
      l1 ^= p[i];
      l2 ^= p[i];
      r1 ^= f(l1);
      r2 ^= f(l2);
      r1 ^= p[i - 1];
      r2 ^= p[i - 1];
      l1 ^= f(r1);
      l2 ^= f(r2);
    }
    PutBE32(x, r1 ^ p[0]);
    PutBE32(x + 4, l1 ^ p[1]);
    PutBE32(y, r2 ^ p[0]);
    PutBE32(y + 4, l2 ^ p[1]);
  }
  if (b < count) Decode(blocks + 8 * b);
}

void TEnc_Blowfish::Init(const void* key, int keySize, const void* iVector) {
  InitBegin(keySize);
  std::memcpy(P(), kPiP, sizeof kPiP);
  std::memcpy(S(0), kPiS, sizeof kPiS);
  auto k = static_cast<const uint8_t*>(key);
  if (keySize > 0) {
    int pos = 0;
    for (int j = 0; j < 18; ++j) {
      uint32_t word = 0;
      for (int b = 0; b < 4; ++b) {
        word = (word << 8) | k[pos];
        pos = (pos + 1) % keySize;
      }
      P()[j] ^= word;
    }
  }
  // Expansion: encrypt a running block and replace P, then the S-boxes, pair by pair.
  uint32_t l = 0, r = 0;
  uint32_t* all = State();
  for (int i = 0; i < 18 + 4 * 256; i += 2) {
    EncodeWords(l, r);
    all[i] = l;
    all[i + 1] = r;
  }
  InitEnd(iVector);
}

}  // namespace quillo
