/*
 * Implements the block cipher declared in Enc_Gost.h on 64-bit blocks read as two little-endian
 * words, keyed by the eight 32-bit words at the start of State(). Encode runs the key words
 * forward three times and then backward once, and Decode runs the same rounds in the opposite
 * order. The round function F is four table lookups into tables built once from kGostSBox.
 */
#include "dbengine/coding/Enc_Gost.h"

#include <array>
#include <cstring>

#include "platform/files/ByteCoding.h"

namespace quillo {

const uint8_t kGostSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

namespace {

inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// f as four byte tables: the substitution of each input byte (two S-boxes)
// already placed and rotated left by 11 bits.
struct ByteTables {
  std::array<std::array<uint32_t, 256>, 4> t;
  ByteTables() {
    for (int b = 0; b < 4; ++b)
      for (int x = 0; x < 256; ++x) {
        uint32_t v = (uint32_t(kGostSBox[2 * b][x & 15]) |
                      (uint32_t(kGostSBox[2 * b + 1][x >> 4]) << 4))
                     << (8 * b);
        // Each of the four pieces is rotated on its own. The pieces sit in separate bytes, so
        // XORing their rotations equals rotating their XOR, which is what F relies on.
        t[b][x] = Rol(v, 11);
      }
  }
};

// Built on the first call and shared by every cipher object. A static local is initialized once,
// even if several threads make the first call at the same time.
const ByteTables& Tables() {
  static const ByteTables tables;
  return tables;
}

inline uint32_t F(const ByteTables& tb, uint32_t x) {
  return tb.t[0][x & 0xFF] ^ tb.t[1][(x >> 8) & 0xFF] ^ tb.t[2][(x >> 16) & 0xFF] ^
         tb.t[3][x >> 24];
}

}  // namespace

void TEnc_Gost::Encode(uint8_t* block) {
  const ByteTables& tb = Tables();
  const uint32_t* k = State();
  uint32_t n1 = GetLE32(block), n2 = GetLE32(block + 4);
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 8; i += 2) {
      n2 ^= F(tb, n1 + k[i]);
      n1 ^= F(tb, n2 + k[i + 1]);
    }
  for (int i = 7; i > 0; i -= 2) {
    n2 ^= F(tb, n1 + k[i]);
    n1 ^= F(tb, n2 + k[i - 1]);
  }
  PutLE32(block, n2);
  PutLE32(block + 4, n1);
}

void TEnc_Gost::Decode(uint8_t* block) {
  const ByteTables& tb = Tables();
  const uint32_t* k = State();
  uint32_t n1 = GetLE32(block), n2 = GetLE32(block + 4);
  for (int i = 0; i < 8; i += 2) {
    n2 ^= F(tb, n1 + k[i]);
    n1 ^= F(tb, n2 + k[i + 1]);
  }
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 7; i > 0; i -= 2) {
      n2 ^= F(tb, n1 + k[i]);
      n1 ^= F(tb, n2 + k[i - 1]);
    }
  PutLE32(block, n2);
  PutLE32(block + 4, n1);
}

void TEnc_Gost::Init(const void* key, int keySize, const void* iVector) {
  InitBegin(keySize);
  uint8_t bytes[32] = {};
  // Shorter keys leave the remaining bytes zero. For example, a 16-byte key gives key words 4..7
  // equal to 0. The local copy is wiped once the words are loaded.
  if (keySize > 0) std::memcpy(bytes, key, static_cast<std::size_t>(keySize));
  for (int i = 0; i < 8; ++i) State()[i] = GetLE32(bytes + 4 * i);
  std::memset(bytes, 0, sizeof bytes);
  InitEnd(iVector);
}

}  // namespace quillo
