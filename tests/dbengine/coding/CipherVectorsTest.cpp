// Known answers for the three block ciphers: published Blowfish vectors, GOST
// checked through the GOST R 34.11-94 hash (whose published digests use this
// S-box set) and against a nibble-by-nibble formulation, and the engine's
// Twofish variant against a slow reference written from its rules.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "dbengine/coding/CipherTestUtil.h"
#include "dbengine/coding/Enc_Blowfish.h"
#include "dbengine/coding/Enc_Gost.h"
#include "dbengine/coding/Enc_Twofish.h"

namespace quillo {
namespace {

using testutil::Bytes;
using testutil::EncodeBlock;
using testutil::DecodeBlock;
using testutil::FromHex;
using testutil::Pattern;
using testutil::ToHex;

// ---------------------------------------------------------------- Blowfish

TEST(Blowfish, PublishedVectors) {
  // One row of a known-answer table: key, plaintext and expected ciphertext, all as hex text that
  // FromHex turns into bytes.
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  // The first seven rows use 8-byte keys; the rest keep the plaintext fixed and lengthen the key
  // from 1 byte up to 24 bytes, so Init must accept every length in that range.
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      // Variable key length set, plain text FEDCBA9876543210.
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F00", "FEDCBA9876543210", "03429E838CE2D14B"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F00112233", "FEDCBA9876543210", "10851C0E3858DA9F"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
       "05044B62FA52D080"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure inside this iteration with the key's hex text.
    SCOPED_TRACE(c.key);
    TEnc_Blowfish bf;
    Bytes key = FromHex(c.key);
    bf.Init(key.data(), static_cast<int>(key.size()), nullptr);
    // EncodeBlock forces ECB for the one block and then restores the previous mode, so the result
    // is the bare block function under this key.
    Bytes out = EncodeBlock(bf, FromHex(c.plain));
    EXPECT_EQ(ToHex(out), c.cipher);
    // Decoding the ciphertext must give the plaintext back, which checks the inverse block
    // function with the same key schedule.
    EXPECT_EQ(ToHex(DecodeBlock(bf, out)), c.plain);
  }
}

// ---------------------------------------------------------------- GOST

// GOST 28147-89 written out as the standard states it: eight 4-bit S-boxes
// applied one nibble at a time, a 32-entry key order, swapping halves.
const uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

// Round function: nibble i of x (bits 4i to 4i+3) is replaced through S-box row i, so the low
// nibble uses the first row, and the substituted word is then rotated left by 11 bits.
uint32_t GostF(uint32_t x) {
  uint32_t y = 0;
  for (int i = 0; i < 8; ++i) y |= uint32_t(kSBox[i][(x >> (4 * i)) & 15]) << (4 * i);
  return (y << 11) | (y >> 21);
}

// Reads four bytes as a little-endian 32-bit word; p[3] is widened before its shift so the top bit
// never lands in a signed int.
uint32_t Le(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
// Writes v back as four little-endian bytes, the inverse of Le.
void PutLe(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Expects a 32-byte key and an 8-byte block; the key is read as eight little-endian words k[0] to
// k[7].
Bytes ReferenceGost(const Bytes& key32, const Bytes& block, bool decrypt) {
  uint32_t k[8];
  for (int i = 0; i < 8; ++i) k[i] = Le(key32.data() + 4 * i);
  int order[32];
  // Rounds 0 to 23 take the key words in order three times over.
  for (int r = 0; r < 24; ++r) order[r] = r % 8;
  // Rounds 24 to 31 take them backwards: r = 24 gives word 7 and r = 31 gives word 0.
  for (int r = 24; r < 32; ++r) order[r] = 31 - r;
  uint32_t n1 = Le(block.data()), n2 = Le(block.data() + 4);
  for (int r = 0; r < 32; ++r) {
    // Decryption walks the same order from the end, so its round 0 uses order[31], which is word
    // 0.
    uint32_t key = k[decrypt ? order[31 - r] : order[r]];
    // The addition of n1 and the key word wraps modulo 2^32 before the round function.
    uint32_t t = n2 ^ GostF(n1 + key);
    // Every round but the last swaps halves; the last one writes into n2 without swapping, which
    // lets decryption be the same loop with the key order reversed.
    if (r < 31) {
      n2 = n1;
      n1 = t;
    } else {
      n2 = t;
    }
  }
  Bytes out(8);
  PutLe(out.data(), n1);
  PutLe(out.data() + 4, n2);
  return out;
}

// For 32-, 20- and 7-byte keys the engine's cipher must match the reference keyed with that key
// zero-padded to 32 bytes, and must round-trip.
TEST(Gost, MatchesNibbleReference) {
  for (int keySize : {32, 20, 7}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      Bytes key = Pattern(static_cast<std::size_t>(keySize), seed);
      Bytes padded = key;
      padded.resize(32, 0);  // a short key is padded with zero bytes
      Bytes block = Pattern(8, seed + 100);
      TEnc_Gost gost;
      gost.Init(key.data(), keySize, nullptr);
      Bytes c = EncodeBlock(gost, block);
      EXPECT_EQ(ToHex(c), ToHex(ReferenceGost(padded, block, false))) << keySize << "/" << seed;
      EXPECT_EQ(ToHex(DecodeBlock(gost, c)), ToHex(block));
      // The reference's own decrypt path must also undo the engine's ciphertext, checking the
      // reversed key order independently of the engine.
      EXPECT_EQ(ToHex(ReferenceGost(padded, c, true)), ToHex(block));
    }
  }
}

// GOST R 34.11-94 over the cipher under test. Its published digests use this
// very S-box set, so matching them pins the cipher's bytes down.
using B32 = std::array<uint8_t, 32>;

// Reads the 32 bytes as four 8-byte words y1 to y4 from the low end and returns y2, y3, y4, then
// y1 xor y2.
B32 HashA(const B32& y) {
  B32 r{};
  for (int i = 0; i < 24; ++i) r[i] = y[i + 8];
  for (int i = 0; i < 8; ++i) r[24 + i] = y[i] ^ y[i + 8];
  return r;
}

// Byte transposition: byte k of 8-byte word i moves to position i + 4k; for example y[9] (i = 1, k
// = 1) lands at r[5].
B32 HashP(const B32& y) {
  B32 r{};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) r[i + 4 * k] = y[8 * i + k];
  return r;
}

// One step of a shift register over sixteen 16-bit little-endian words: everything moves down one
// word and the new top word is the xor of words 0, 1, 2, 3, 12 and 15.
void HashPsi(B32& y) {
  auto w = [&](int j) { return uint16_t(y[2 * j] | (y[2 * j + 1] << 8)); };
  uint16_t x = w(0) ^ w(1) ^ w(2) ^ w(3) ^ w(12) ^ w(15);
  // memmove, because source and destination overlap in 30 bytes.
  std::memmove(y.data(), y.data() + 2, 30);
  y[30] = uint8_t(x);
  y[31] = uint8_t(x >> 8);
}

B32 Xor(const B32& a, const B32& b) {
  B32 r{};
  for (int i = 0; i < 32; ++i) r[i] = a[i] ^ b[i];
  return r;
}

// One compression step: derives four 32-byte keys from h and m, encrypts each 8-byte quarter of h
// under its own key, then mixes the result with m and h through rounds of HashPsi.
B32 HashStep(const B32& h, const B32& m) {
  const B32 c3 = {0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
                  0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00,
                  0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff};
  B32 keys[4];
  B32 u = h, v = m;
  keys[0] = HashP(Xor(u, v));
  for (int j = 1; j < 4; ++j) {
    u = HashA(u);
    // Only the third key (j = 2) gets the constant c3 folded into u.
    if (j == 2) u = Xor(u, c3);
    // v advances by two applications of HashA per key while u advances by one.
    v = HashA(HashA(v));
    keys[j] = HashP(Xor(u, v));
  }
  B32 s{};
  for (int i = 0; i < 4; ++i) {
    // A fresh cipher object for each quarter, keyed with a full 32-byte key, so no key schedule
    // carries over between quarters.
    TEnc_Gost gost;
    gost.Init(keys[i].data(), 32, nullptr);
    // Quarter i is bytes 8i to 8i+7 of h, and its ciphertext fills the same bytes of s.
    Bytes part = EncodeBlock(gost, Bytes(h.begin() + 8 * i, h.begin() + 8 * i + 8));
    std::memcpy(s.data() + 8 * i, part.data(), 8);
  }
  // Twelve rounds of psi, xor with m, one round, xor with h, then 61 rounds; these counts are part
  // of the hash and any change alters every digest below.
  for (int i = 0; i < 12; ++i) HashPsi(s);
  s = Xor(s, m);
  HashPsi(s);
  s = Xor(s, h);
  for (int i = 0; i < 61; ++i) HashPsi(s);
  return s;
}

// Adds x into sum as 256-bit little-endian numbers; the carry out of byte 31 is dropped, so the
// sum wraps modulo 2^256.
void Add256(B32& sum, const B32& x) {
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    unsigned v = sum[i] + x[i] + carry;
    sum[i] = uint8_t(v);
    carry = v >> 8;
  }
}

// Hashes text in 32-byte blocks from its start with an all-zero starting value; a short last block
// is zero-filled because m starts zeroed.
std::string GostHash(const std::string& text) {
  B32 h{}, sigma{}, length{};
  std::size_t pos = 0;
  // For empty text the loop never runs, so only the length and checksum steps follow, both over
  // zero blocks.
  while (pos < text.size()) {
    B32 m{};
    std::size_t n = std::min<std::size_t>(32, text.size() - pos);
    std::memcpy(m.data(), text.data() + pos, n);
    h = HashStep(h, m);
    Add256(sigma, m);
    pos += n;
  }
  // The length block holds the message length in bits, little-endian: "abc" gives 24, so length[0]
  // is 24 and every other byte 0.
  uint64_t bits = uint64_t(text.size()) * 8;
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * i));
  // Length is mixed in before the checksum; swapping these two steps changes every digest.
  h = HashStep(h, length);
  h = HashStep(h, sigma);
  return ToHex(Bytes(h.begin(), h.end()));
}

// Each digest is a published value for this hash, so matching all of them ties the engine's GOST
// cipher to the expected bytes.
TEST(Gost, KnownAnswersThroughTheHash) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "CE85B99CC46752FFFEE35CAB9A7B0278ABB4C2D2055CFF685AF4912C49490F8D"},
      {"a", "D42C539E367C66E9C88A801F6649349C21871B4344C6A573F849FDCE62F314DD"},
      {"abc", "F3134348C44FB1B2A277729E2285EBB5CB5E0F29C975BC753B70497C06A4D51D"},
      {"message digest", "AD4434ECB18F2C99B60CBE59EC3D2469582B65273F48DE72DB2FDE16A4889A4D"},
      {"This is message, length=32 bytes",
       "B1C466D37519B82E8319819FF32595E047A28CB6F83EFF1C6916A815A637FFFA"},
      {"Suppose the original message has length = 50 bytes",
       "471ABA57A60A770D3A76130635C1FBEA4EF14DE51F78B4AE57DD893B62F55208"},
      {"The quick brown fox jumps over the lazy dog",
       "77B7FA410C9AC58A25F49BCA7D0468C9296529315EACA76BD1A10F376D1F4294"},
  };
  for (const Case& c : cases) EXPECT_EQ(GostHash(c.text), c.digest) << '"' << c.text << '"';
}

// ---------------------------------------------------------------- Twofish

// Slow Twofish written from the algorithm's description, with the engine's
// two departures as switches. With both off it is the published cipher, which
// its published vectors confirm; with both on it is the engine's variant.
struct ReferenceTwofish {
  // Switches both the subkey formula and the round count between the engine's variant and the
  // published cipher.
  bool variant;
  // Whitening words K[0] to K[7], then round subkeys from K[8]; the highest index used, 39, is the
  // same in both forms.
  uint32_t K[40];
  uint32_t S[4];
  // Key length in 8-byte units after padding, 2, 3 or 4, which decides how many stages Hfun
  // applies.
  int k;

  // Builds q permutation n from its four 4-bit tables: the byte is split into nibbles that are
  // mixed and passed through two table layers, and the result's high nibble is b4.
  static uint8_t Q(int n, uint8_t x) {
    static const uint8_t t[2][4][16] = {
        {{8, 1, 7, 13, 6, 15, 3, 2, 0, 11, 5, 9, 14, 12, 10, 4},
         {14, 12, 11, 8, 1, 2, 3, 5, 15, 4, 10, 6, 7, 0, 9, 13},
         {11, 10, 5, 14, 6, 13, 9, 0, 12, 8, 15, 3, 2, 4, 7, 1},
         {13, 7, 15, 4, 1, 2, 6, 14, 9, 11, 3, 0, 8, 5, 12, 10}},
        {{2, 8, 11, 13, 15, 7, 6, 14, 3, 1, 9, 4, 0, 10, 12, 5},
         {1, 14, 2, 11, 4, 12, 3, 7, 6, 13, 10, 5, 15, 9, 0, 8},
         {4, 12, 7, 5, 1, 6, 9, 10, 0, 14, 13, 8, 2, 11, 3, 15},
         {11, 9, 5, 1, 12, 3, 13, 14, 6, 4, 7, 15, 2, 0, 8, 10}}};
    // Rotates a 4-bit value right by one: ror4(1) is 8 and ror4(6) is 3.
    auto ror4 = [](int v) { return ((v >> 1) | ((v & 1) << 3)) & 15; };
    int a0 = x >> 4, b0 = x & 15;
    // (8 * a0) & 15 keeps only a0's lowest bit, moved up to bit 3.
    int a1 = a0 ^ b0, b1 = a0 ^ ror4(b0) ^ ((8 * a0) & 15);
    int a2 = t[n][0][a1], b2 = t[n][1][b1];
    int a3 = a2 ^ b2, b3 = a2 ^ ror4(b2) ^ ((8 * a2) & 15);
    int a4 = t[n][2][a3], b4 = t[n][3][b3];
    return uint8_t(16 * b4 + a4);
  }

  // Multiplies in GF(2^8) by shift and add: each set bit of b adds the current multiple of a, and
  // a multiple reaching bit 8 is reduced by xoring poly.
  static uint8_t Mul(uint8_t a, uint8_t b, unsigned poly) {
    unsigned r = 0, x = a;
    for (int i = 0; i < 8; ++i) {
      if (b & (1 << i)) r ^= x;
      x <<= 1;
      if (x & 0x100) x ^= poly;
    }
    return uint8_t(r);
  }

  // Rotations assume 0 < n < 32; every call here passes 1, 8 or 9.
  static uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
  static uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  // Passes each byte of x through layers of q, xoring in bytes of the words l between layers, more
  // layers for longer keys, then mixes the four bytes through the MDS matrix into one word.
  uint32_t Hfun(uint32_t x, const uint32_t* l) const {
    uint8_t y[4];
    for (int i = 0; i < 4; ++i) y[i] = uint8_t(x >> (8 * i));
    auto lb = [&](int j, int i) { return uint8_t(l[j] >> (8 * i)); };
    // A 32-byte key (k = 4) adds a stage keyed by l[3] and k = 3 adds only the one keyed by l[2];
    // 16-byte keys go straight to the two final stages.
    if (k == 4) {
      y[0] = Q(1, y[0]) ^ lb(3, 0);
      y[1] = Q(0, y[1]) ^ lb(3, 1);
      y[2] = Q(0, y[2]) ^ lb(3, 2);
      y[3] = Q(1, y[3]) ^ lb(3, 3);
    }
    if (k >= 3) {
      y[0] = Q(1, y[0]) ^ lb(2, 0);
      y[1] = Q(1, y[1]) ^ lb(2, 1);
      y[2] = Q(0, y[2]) ^ lb(2, 2);
      y[3] = Q(0, y[3]) ^ lb(2, 3);
    }
    y[0] = Q(1, Q(0, Q(0, y[0]) ^ lb(1, 0)) ^ lb(0, 0));
    y[1] = Q(0, Q(0, Q(1, y[1]) ^ lb(1, 1)) ^ lb(0, 1));
    y[2] = Q(1, Q(1, Q(0, y[2]) ^ lb(1, 2)) ^ lb(0, 2));
    y[3] = Q(0, Q(1, Q(1, y[3]) ^ lb(1, 3)) ^ lb(0, 3));
    static const uint8_t mds[4][4] = {
        {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01},
        {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
    uint32_t z = 0;
    // Row r of the matrix times the byte vector y becomes byte r of the result.
    for (int r = 0; r < 4; ++r) {
      uint8_t v = 0;
      for (int c = 0; c < 4; ++c) v ^= Mul(mds[r][c], y[c], 0x169);
      z |= uint32_t(v) << (8 * r);
    }
    return z;
  }

  // Pads the key with zeros, computes S through the RS matrix, then builds the forty K words from
  // Hfun over the even and odd key words.
  ReferenceTwofish(const Bytes& key, bool isVariant) : variant(isVariant) {
    // The variant pads a key to 16, 24 or 32 bytes; the published vectors
    // below come with full-length keys.
    Bytes m = key;
    // Rounds the length up to the next allowed size: 0 or 5 bytes give 16, 20 gives 24, 30 gives
    // 32.
    std::size_t len = m.size() <= 16 ? 16 : m.size() <= 24 ? 24 : 32;
    m.resize(len, 0);
    k = static_cast<int>(len / 8);
    static const uint8_t rs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                                     {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                                     {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                                     {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};
    uint32_t me[4], mo[4];
    // me holds the even 4-byte key words and mo the odd ones, one of each per 8-byte group.
    for (int i = 0; i < k; ++i) {
      me[i] = Le(&m[8 * i]);
      mo[i] = Le(&m[8 * i + 4]);
      uint32_t s = 0;
      for (int r = 0; r < 4; ++r) {
        uint8_t v = 0;
        for (int c = 0; c < 8; ++c) v ^= Mul(rs[r][c], m[8 * i + c], 0x14D);
        s |= uint32_t(v) << (8 * r);
      }
      // S is filled backwards: the first group's RS product goes to S[k-1].
      S[k - 1 - i] = s;
    }
    const uint32_t rho = 0x01010101;
    for (uint32_t i = 0; i < 20; ++i) {
      // Multiplying by rho repeats the index in every byte, so pair i evaluates Hfun at 2i and
      // 2i+1 in all four bytes.
      uint32_t a = Hfun(2 * i * rho, me);
      uint32_t b = Rol(Hfun((2 * i + 1) * rho, mo), 8);
      K[2 * i] = a + b;
      // The two forms differ only here: the published cipher adds 2b, the variant adds b shifted
      // right by one.
      K[2 * i + 1] = Rol(variant ? a + (b >> 1) : a + 2 * b, 9);
    }
  }

  uint32_t G(uint32_t x) const { return Hfun(x, S); }

  // Round r's subkey pair: the published cipher uses pair r in round r; the
  // variant's passes share pairs, so round r uses pair (r + 1) / 2.
  int Pair(int r) const { return variant ? (r + 1) / 2 : r; }
  // With 30 rounds and pairs (r + 1) / 2, round 29 uses pair 15, the last pair the published 16
  // rounds use.
  int Rounds() const { return variant ? 30 : 16; }

  // Input whitening with K[0] to K[3], the rounds, then output whitening with K[4] to K[7].
  Bytes Encrypt(const Bytes& p) const {
    uint32_t r[4];
    for (int i = 0; i < 4; ++i) r[i] = Le(&p[4 * i]) ^ K[i];
    for (int round = 0; round < Rounds(); ++round) {
      uint32_t t0 = G(r[0]), t1 = G(Rol(r[1], 8));
      uint32_t f0 = t0 + t1 + K[2 * Pair(round) + 8];
      uint32_t f1 = t0 + 2 * t1 + K[2 * Pair(round) + 9];
      // The third word is xored and then rotated right by one; the fourth is rotated left by one
      // before its xor.
      uint32_t n2 = Ror(r[2] ^ f0, 1), n3 = Rol(r[3], 1) ^ f1;
      r[2] = r[0];
      r[3] = r[1];
      r[0] = n2;
      r[1] = n3;
    }
    Bytes c(16);
    // r[(i + 2) % 4] undoes the last round's swap of halves while writing out.
    for (int i = 0; i < 4; ++i) PutLe(&c[4 * i], r[(i + 2) % 4] ^ K[i + 4]);
    return c;
  }
};

// Published form only: an all-zero plaintext under 16-, 24- and 32-byte keys.
TEST(Twofish, ReferenceMatchesPublishedCipherVectors) {
  // Checks the reference's building blocks (q, MDS, RS, h, rounds).
  struct Case {
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
       "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const Case& c : cases) {
    ReferenceTwofish ref(FromHex(c.key), false);
    EXPECT_EQ(ToHex(ref.Encrypt(Bytes(16, 0))), c.cipher) << c.key;
  }
}

TEST(Twofish, VariantMatchesReference) {
  // Sizes 0, 5, 20 and 30 go through the padding; 16, 24 and 32 need none.
  for (int keySize : {0, 5, 16, 20, 24, 30, 32}) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      Bytes key = Pattern(static_cast<std::size_t>(keySize), seed);
      Bytes block = Pattern(16, seed + 50);
      ReferenceTwofish ref(key, true);
      TEnc_Twofish tf;
      tf.Init(key.data(), keySize, nullptr);
      Bytes c = EncodeBlock(tf, block);
      EXPECT_EQ(ToHex(c), ToHex(ref.Encrypt(block))) << keySize << "/" << seed;
      EXPECT_EQ(ToHex(DecodeBlock(tf, c)), ToHex(block));
      // The variant is not the published cipher.
      EXPECT_NE(ToHex(c), ToHex(ReferenceTwofish(key, false).Encrypt(block)));
    }
  }
}

// A 20-byte key pads to 24 bytes with zeros, so both objects must encrypt the block alike.
TEST(Twofish, TwentyByteKeyActsAsZeroPaddedTwentyFourByteKey) {
  Bytes key20 = Pattern(20, 7);
  Bytes key24 = key20;
  key24.resize(24, 0);
  TEnc_Twofish a, b;
  a.Init(key20.data(), 20, nullptr);
  b.Init(key24.data(), 24, nullptr);
  Bytes block = Pattern(16, 9);
  EXPECT_EQ(ToHex(EncodeBlock(a, block)), ToHex(EncodeBlock(b, block)));
}

}  // namespace
}  // namespace quillo
