#include "dbengine/coding/Enc_Blowfish.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {
#include "dbengine/coding/internal/BlowfishPiDigits.inc"
}  // namespace

// The round function over the four S-boxes, taken once per call so the box
// pointers stay in registers while blocks are written.
struct TEnc_Blowfish::RoundF {
  const uint32_t *s0, *s1, *s2, *s3;
  explicit RoundF(TEnc_Blowfish& c) : s0(c.S(0)), s1(c.S(1)), s2(c.S(2)), s3(c.S(3)) {}
  uint32_t operator()(uint32_t x) const {
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
  }
};

void TEnc_Blowfish::EncodeWords(uint32_t& left, uint32_t& right) {
  const uint32_t* p = P();
  const RoundF f(*this);
  uint32_t l = left, r = right;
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

// Decoding is encoding under the P-array back to front.
void TEnc_Blowfish::Decode(uint8_t* block) {
  uint8_t* const blocks[1] = {block};
  const uint32_t* const keys[1] = {reversedP_};
  Lanes<1>(blocks, keys);
}

// N blocks through the 16 rounds side by side, each under its own subkeys.
template <int N>
void TEnc_Blowfish::Lanes(uint8_t* const* blocks, const uint32_t* const* keys) {
  const RoundF f(*this);
  uint32_t l[N], r[N];
  for (int k = 0; k < N; ++k) l[k] = GetBE32(blocks[k]), r[k] = GetBE32(blocks[k] + 4);
  for (int i = 0; i < 16; i += 2) {
    for (int k = 0; k < N; ++k) l[k] ^= keys[k][i];
    for (int k = 0; k < N; ++k) r[k] ^= f(l[k]);
    for (int k = 0; k < N; ++k) r[k] ^= keys[k][i + 1];
    for (int k = 0; k < N; ++k) l[k] ^= f(r[k]);
  }
  for (int k = 0; k < N; ++k) {
    PutBE32(blocks[k], r[k] ^ keys[k][17]);
    PutBE32(blocks[k] + 4, l[k] ^ keys[k][16]);
  }
}

void TEnc_Blowfish::LanesOf(uint8_t* const* blocks, const uint32_t* const* keys, int n) {
  switch (n) {
    case 8: Lanes<8>(blocks, keys); break;
    case 7: Lanes<7>(blocks, keys); break;
    case 6: Lanes<6>(blocks, keys); break;
    case 5: Lanes<5>(blocks, keys); break;
    case 4: Lanes<4>(blocks, keys); break;
    case 3: Lanes<3>(blocks, keys); break;
    case 2: Lanes<2>(blocks, keys); break;
    case 1: Lanes<1>(blocks, keys); break;
    default: break;
  }
}

// Eight lanes keep the loads busy: a run of blocks codes about 1.7 times
// faster than in three, and a 32-byte piece of a text goes in one pass.
// The blocks are spread evenly over the passes (nine go as five and four,
// not eight and one: a pass of one block waits on every lookup).
void TEnc_Blowfish::CodeBlocks(uint8_t* blocks, int count, uint8_t* encodeToo) {
  uint8_t* lane[kLanes];
  const uint32_t* keys[kLanes];
  const int total = count + (encodeToo ? 1 : 0);
  const int passes = (total + kLanes - 1) / kLanes;
  const int width = passes > 0 ? (total + passes - 1) / passes : kLanes;
  int n = 0;
  for (int b = 0; b < count; ++b) {
    lane[n] = blocks + 8 * b;
    keys[n++] = reversedP_;
    if (n == width) LanesOf(lane, keys, std::exchange(n, 0));
  }
  if (encodeToo) {
    if (n == width) LanesOf(lane, keys, std::exchange(n, 0));
    lane[n] = encodeToo;
    keys[n++] = P();
  }
  LanesOf(lane, keys, n);
}

void TEnc_Blowfish::CodeLanes(uint8_t* const* blocks, const uint8_t* encode, int count) {
  const uint32_t* keys[kLanes];
  const int passes = (count + kLanes - 1) / kLanes;
  const int width = passes > 0 ? (count + passes - 1) / passes : kLanes;
  for (int from = 0; from < count; from += width) {
    const int n = std::min(width, count - from);
    for (int k = 0; k < n; ++k) keys[k] = encode[from + k] ? P() : reversedP_;
    LanesOf(blocks + from, keys, n);
  }
}

// The reversed P-array is key material like the state.
void TEnc_Blowfish::Protect() {
  TEncrypt::Protect();
  volatile uint32_t* p = reversedP_;
  for (int i = 0; i < 18; ++i) p[i] = 0;
}

TEnc_Blowfish::~TEnc_Blowfish() {
  volatile uint32_t* p = reversedP_;
  for (int i = 0; i < 18; ++i) p[i] = 0;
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
  for (int i = 0; i < 18; ++i) reversedP_[i] = P()[17 - i];
  InitEnd(iVector);
}

}  // namespace quillo
