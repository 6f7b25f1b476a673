/*
 * Two checksums built on the THash Init, Calc, Done protocol. XOR32 folds little-endian 16-bit
 * words into a 32-bit accumulator that is rotated between words. CRC32 reuses that accumulator and
 * the 4-byte digest size, and runs table-driven CRC-32 eight bytes a step, using tables built once
 * on first use. Each Done writes the accumulator little-endian into digest_, and CalcCRC32 wraps a
 * whole buffer in one CalcBuffer call.
 */
#include "dbengine/coding/Hash_CheckSum.h"

#include <array>

#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

// n must lie in 1..31, since a shift by 32 is undefined; callers here pass 5.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Eight tables so the main loop takes eight bytes a step (slicing-by-8);
// table 0 is the classic byte-at-a-time table.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& Tables() {
  // The lambda runs once, on the first call; later calls return the same tables.
  static const CrcTables tables = [] {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Each table-0 entry is the CRC step for one byte value, worked out one bit at a time.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k) {
      // t[k][i] is byte i followed by k zero bytes, so eight lookups XORed together advance the
      // CRC by eight bytes.
      for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return t;
  }();
  return tables;
}

}  // namespace

void THash_XOR32::Init() { crc_ = 0; }

void THash_XOR32::Calc(const void* data, int size) {
  if (size <= 0 || data == nullptr) return;
  auto b = static_cast<const uint8_t*>(data);
  int i = 0;
  // An odd-sized call pairs bytes from offset 1. For size 3, first is LE16(b0,b1), then the loop
  // adds LE16(b1,b2), so b1 counts twice. Each call aligns on its own, so splitting the same bytes
  // over calls can change the sum.
  if (size % 2 == 1) {
    // The first two bytes form one extra word; a lone byte pairs with zero.
    uint16_t first = size > 1 ? GetLE16(b) : b[0];
    crc_ ^= first;
    i = 1;
  }
  for (; i + 1 < size; i += 2) crc_ = Rol(crc_, 5) ^ GetLE16(b + i);
}

void THash_XOR32::Done() { PutLE32(digest_, crc_); }

void THash_CRC32::Init() { crc_ = 0xFFFFFFFFu; }

void THash_CRC32::Calc(const void* data, int size) {
  if (size <= 0 || data == nullptr) return;
  const CrcTables& t = Tables();
  auto b = static_cast<const uint8_t*>(data);
  uint32_t c = crc_;
  int i = 0;
  for (; i + 8 <= size; i += 8) {
    // The running CRC is XORed into the first four bytes only, matching the byte-wise step.
    uint32_t lo = c ^ GetLE32(b + i);
    uint32_t hi = GetLE32(b + i + 4);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  // The last size % 8 bytes, one at a time with table 0.
  for (; i < size; ++i) c = (c >> 8) ^ t[0][(c ^ b[i]) & 0xFF];
  crc_ = c;
}

// Together with Init's all-ones start, an empty input gives ~0xFFFFFFFF = 0.
void THash_CRC32::Done() { PutLE32(digest_, ~crc_); }

uint32_t CalcCRC32(const void* buffer, int size) {
  uint8_t digest[4];
  // CalcBuffer copies the 4 little-endian digest bytes into digest, which are read back here.
  THash::CalcBuffer(&NewHash<THash_CRC32>, digest, buffer, size);
  return GetLE32(digest);
}

}  // namespace quillo
