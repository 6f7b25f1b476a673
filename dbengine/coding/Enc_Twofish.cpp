/*
 * Implements the 128-bit block cipher TEnc_Twofish. Init expands a key of up to 32 bytes into
 * subkey words in K() and four key-dependent 256-word tables in SBox(). Encode and Decode read a
 * block as four little-endian words, whiten it with subkeys 0..7 and run the rounds through G. The
 * helpers in the anonymous namespace (q permutations, GF(2^8) products, the MDS and RS matrices,
 * h) are used only while Init builds that state, so coding a block needs no field arithmetic.
 */
#include "dbengine/coding/Enc_Twofish.h"

#include <array>
#include <cstring>

#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The fixed permutations q0 and q1, built from their 4-bit tables.
struct QTables {
  std::array<uint8_t, 256> q[2];
  QTables() {
    static const uint8_t t[2][4][16] = {
        {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
         {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
         {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
         {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
        {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
         {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
         {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
         {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};
    // Rotates a nibble right by one bit: ror4(1) is 8 and ror4(6) is 3. Below, 8*a masked to four
    // bits keeps only a's low bit, as the top bit.
    auto ror4 = [](int v) { return ((v >> 1) | (v << 3)) & 15; };
    for (int n = 0; n < 2; ++n)
      for (int x = 0; x < 256; ++x) {
        int a = x >> 4, b = x & 15;
        int a1 = a ^ b, b1 = (a ^ ror4(b) ^ (8 * a)) & 15;
        int a2 = t[n][0][a1], b2 = t[n][1][b1];
        int a3 = a2 ^ b2, b3 = (a2 ^ ror4(b2) ^ (8 * a2)) & 15;
        q[n][x] = static_cast<uint8_t>((t[n][3][b3] << 4) | t[n][2][a3]);
      }
  }
};

// Built once on first use and shared by all cipher objects, like the GOST tables.
const QTables& Q() {
  static const QTables tables;
  return tables;
}

// Multiplication in GF(2^8) modulo the given polynomial.
uint8_t GfMul(uint8_t a, uint8_t b, unsigned poly) {
  // Shift-and-add multiplication. x is reduced whenever it reaches bit 8, so it stays below 0x100.
  // Example: GfMul(0x80, 2, 0x169) shifts x to 0x100, reduces it to 0x69 and returns 0x69.
  unsigned r = 0, x = a;
  for (; b; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(r);
}

constexpr unsigned kMdsPoly = 0x169;
constexpr unsigned kRsPoly = 0x14D;

const uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

const uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// Column `col` of the MDS matrix times the byte y, as a little-endian word.
uint32_t MdsColumn(int col, uint8_t y) {
  uint32_t r = 0;
  // Row r of the column goes into byte r of the result.
  for (int row = 0; row < 4; ++row) r |= uint32_t(GfMul(kMds[row][col], y, kMdsPoly)) << (8 * row);
  return r;
}

// The byte substitutions of h for byte `i` of its input, keyed by the k words of L.
uint8_t HByte(int i, uint8_t y, const uint32_t* list, int k) {
  const auto& q0 = Q().q[0];
  const auto& q1 = Q().q[1];
  auto l = [&](int j) { return static_cast<uint8_t>(list[j] >> (8 * i)); };
  // Which permutation each stage applies, per input byte, from the first stage on.
  static const int order[4][5] = {
      // k=4 stage, k>=3 stage, then the three stages every key length has
      {1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}};
  auto q = [&](int which, uint8_t v) { return which ? q1[v] : q0[v]; };
  // Longer keys add stages in front. A 16-byte key (k=2) runs only the last three stages, XORing
  // byte i of word 1 and then of word 0.
  if (k == 4) y = q(order[i][0], y) ^ l(3);
  if (k >= 3) y = q(order[i][1], y) ^ l(2);
  y = q(order[i][2], y) ^ l(1);
  y = q(order[i][3], y) ^ l(0);
  return q(order[i][4], y);
}

uint32_t H(uint32_t x, const uint32_t* list, int k) {
  uint32_t r = 0;
  // Addition in GF(2^8) is XOR, so XORing the four scaled columns gives the matrix times the four
  // substituted bytes.
  for (int i = 0; i < 4; ++i) r ^= MdsColumn(i, HByte(i, static_cast<uint8_t>(x >> (8 * i)), list, k));
  return r;
}

}  // namespace

uint32_t TEnc_Twofish::G(uint32_t x) {
  const uint32_t* s = SBox(0);
  return s[x & 0xFF] ^ s[256 + ((x >> 8) & 0xFF)] ^ s[512 + ((x >> 16) & 0xFF)] ^
         s[768 + (x >> 24)];
}

void TEnc_Twofish::Init(const void* key, int keySize, const void* iVector) {
  InitBegin(keySize);
  uint8_t bytes[32] = {};
  if (keySize > 0) std::memcpy(bytes, key, static_cast<std::size_t>(keySize));
  // A 20-byte key counts as 24, giving k=3 words per list. The bytes past keySize stay zero.
  const int length = keySize <= 16 ? 16 : keySize <= 24 ? 24 : 32;
  const int k = length / 8;
  uint32_t even[4], odd[4], sboxKey[4];
  for (int i = 0; i < k; ++i) {
    even[i] = GetLE32(bytes + 8 * i);
    odd[i] = GetLE32(bytes + 8 * i + 4);
    uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t v = 0;
      // Each 8-byte group of the key gives one word: byte row is that RS row times the group's
      // bytes, reduced by kRsPoly.
      for (int c = 0; c < 8; ++c) v ^= GfMul(kRs[row][c], bytes[8 * i + c], kRsPoly);
      s |= uint32_t(v) << (8 * row);
    }
    sboxKey[k - 1 - i] = s;  // h takes the RS words in reverse order
  }
  // (2*i)*rho repeats 2i in every byte: i=3 gives 0x06060606 for the even list and 0x07070707 for
  // the odd. i stays below 20, so no byte carries into the next.
  constexpr uint32_t rho = 0x01010101;
  uint32_t* sub = K();
  for (uint32_t i = 0; i < 20; ++i) {
    uint32_t a = H(2 * i * rho, even, k);
    uint32_t b = Rol(H((2 * i + 1) * rho, odd, k), 8);
    sub[2 * i] = a + b;
    sub[2 * i + 1] = Rol(a + (b >> 1), 9);
  }
  // Each table folds the MDS column into the keyed substitution of its byte. G's four XORed
  // lookups then give h under the RS words without recomputing either.
  for (int i = 0; i < 4; ++i)
    for (int x = 0; x < 256; ++x)
      SBox(i)[x] = MdsColumn(i, HByte(i, static_cast<uint8_t>(x), sboxKey, k));
  // The key copies and derived lists are wiped before returning; only K() and SBox() keep key
  // material.
  std::memset(bytes, 0, sizeof bytes);
  std::memset(even, 0, sizeof even);
  std::memset(odd, 0, sizeof odd);
  std::memset(sboxKey, 0, sizeof sboxKey);
  InitEnd(iVector);
}

void TEnc_Twofish::Encode(uint8_t* block) {
  const uint32_t* sub = K();
  // Subkeys 0..3 whiten the input words, and subkeys 4..7 whiten the output.
  uint32_t r0 = GetLE32(block) ^ sub[0], r1 = GetLE32(block + 4) ^ sub[1];
  uint32_t r2 = GetLE32(block + 8) ^ sub[2], r3 = GetLE32(block + 12) ^ sub[3];
  for (int p = 0; p < 15; ++p) {
    uint32_t t0 = G(r0), t1 = G(Rol(r1, 8));
    r2 = Ror(r2 ^ (t0 + t1 + sub[8 + 2 * p]), 1);
    r3 = Rol(r3, 1) ^ (t0 + 2 * t1 + sub[9 + 2 * p]);
    t0 = G(r2);
    t1 = G(Rol(r3, 8));
    r0 = Ror(r0 ^ (t0 + t1 + sub[10 + 2 * p]), 1);
    r1 = Rol(r1, 1) ^ (t0 + 2 * t1 + sub[11 + 2 * p]);
  }
  PutLE32(block, r2 ^ sub[4]);
  PutLE32(block + 4, r3 ^ sub[5]);
  PutLE32(block + 8, r0 ^ sub[6]);
  PutLE32(block + 12, r1 ^ sub[7]);
}

void TEnc_Twofish::Decode(uint8_t* block) {
  const uint32_t* sub = K();
  // Starts from the output whitening and walks p downward. Each step undoes the matching Encode
  // step, with the rotations swapped.
  uint32_t r2 = GetLE32(block) ^ sub[4], r3 = GetLE32(block + 4) ^ sub[5];
  uint32_t r0 = GetLE32(block + 8) ^ sub[6], r1 = GetLE32(block + 12) ^ sub[7];
  for (int p = 14; p >= 0; --p) {
    uint32_t t0 = G(r2), t1 = G(Rol(r3, 8));
    r0 = Rol(r0, 1) ^ (t0 + t1 + sub[10 + 2 * p]);
    r1 = Ror(r1 ^ (t0 + 2 * t1 + sub[11 + 2 * p]), 1);
    t0 = G(r0);
    t1 = G(Rol(r1, 8));
    r2 = Rol(r2, 1) ^ (t0 + t1 + sub[8 + 2 * p]);
    r3 = Ror(r3 ^ (t0 + 2 * t1 + sub[9 + 2 * p]), 1);
  }
  PutLE32(block, r0 ^ sub[0]);
  PutLE32(block + 4, r1 ^ sub[1]);
  PutLE32(block + 8, r2 ^ sub[2]);
  PutLE32(block + 12, r3 ^ sub[3]);
}

}  // namespace quillo
