/*
 * Checks the digest classes and their text helpers against fixed expectations. Published vectors
 * and padding-boundary lengths pin MD4, RIPEMD-160 and SHA-0 output, and feeding data in uneven
 * pieces must match a single call. The text helpers are checked too: password text, the digest
 * forms chosen by DigestStr's argument, the MIME64 variant and hex. CRC32 and XOR32 values and
 * their little-endian byte order are checked, and the SHA-0 digest bytes must be zero once the
 * object is destroyed. Each digest goes through Init, then Calc, then Done before it is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/coding/Hash_MD.h"
#include "dbengine/coding/Hash_RipeMD.h"
#include "dbengine/coding/Hash_SHA.h"

namespace quillo {
namespace {

// One-shot digest as text, following the Init, Calc, Done order every test here uses; the size is
// cast to int, which still holds the million-byte inputs.
std::string Hex(THashClass cls, const std::string& text) {
  // THashClass is a factory that returns a fresh hash object owned by a unique_ptr.
  std::unique_ptr<THash> h = cls();
  h->Init();
  h->Calc(text.data(), static_cast<int>(text.size()));
  h->Done();
  // Argument 16 gives uppercase hex, as DigestTextForms expects, so callers lowercase it before
  // comparing with the lowercase vectors below.
  return h->DigestStr(16);
}

struct Vector {
  THashClass cls;
  std::string input;
  std::string hex;
};

std::string Lower(std::string s) {
  // Casting to unsigned char first keeps std::tolower defined for bytes above 0x7F, which are
  // negative as plain char on many platforms.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Hash, PublishedVectors) {
  const std::string alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string digits8;
  // Eight copies of the ten digits, an 80-byte input that spans two 64-byte blocks.
  for (int i = 0; i < 8; ++i) digits8 += "1234567890";
  const std::string abcdq = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const Vector vectors[] = {
      // MD4, RFC 1320 suite
      {&NewHash<THash_MD4>, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {&NewHash<THash_MD4>, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {&NewHash<THash_MD4>, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {&NewHash<THash_MD4>, "message digest", "d9130a8164549fe818874806e1c7014b"},
      {&NewHash<THash_MD4>, "abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {&NewHash<THash_MD4>, alnum, "043f8582f241db351ce627e153e7f0e4"},
      {&NewHash<THash_MD4>, digits8, "e33b4ddc9c38f2199c3e7b164fcc0536"},
      // RIPEMD-160 published suite
      {&NewHash<THash_RipeMD160>, "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {&NewHash<THash_RipeMD160>, "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
      {&NewHash<THash_RipeMD160>, "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {&NewHash<THash_RipeMD160>, "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {&NewHash<THash_RipeMD160>, "abcdefghijklmnopqrstuvwxyz",
       "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
      {&NewHash<THash_RipeMD160>, abcdq, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
      {&NewHash<THash_RipeMD160>, alnum, "b0e20b6e3116640286ed3a87a5713079b21f5189"},
      {&NewHash<THash_RipeMD160>, digits8, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
      {&NewHash<THash_RipeMD160>, std::string(1000000, 'a'),
       "52783243c1697bdbe16d37f97f68f08325dc1528"},
      // SHA-0, FIPS 180 as first published
      {&NewHash<THash_SHA>, "abc", "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880"},
      {&NewHash<THash_SHA>, abcdq, "d2516ee1acfa5baf33dfc1c471e438449ef134c8"},
      {&NewHash<THash_SHA>, std::string(1000000, 'a'), "3232affa48628a26653b5aaa44541fd90d690603"},
  };
  for (const auto& v : vectors) {
    // The message prints only the size, since one input is a million bytes long.
    EXPECT_EQ(Lower(Hex(v.cls, v.input)), v.hex) << "input of " << v.input.size() << " bytes";
  }
}

// With 64-byte blocks, padding needs one 0x80 byte and an 8-byte length: 55 + 1 + 8 = 64 fits one
// block, while 56 bytes forces a second block, and 63, 64 and 65 straddle the edge itself.
TEST(Hash, PaddingBoundaries) {
  // Lengths where the 0x80 byte and the length field fall either side of a block edge.
  const Vector vectors[] = {
      {&NewHash<THash_SHA>, std::string(55, 'a'), "0ff59f7cb9afc10d7abcdc9ab8c00e0e7b02034f"},
      {&NewHash<THash_SHA>, std::string(56, 'a'), "f826f1db56ddb270e25f21a7a40c4163b51c47ff"},
      {&NewHash<THash_SHA>, std::string(63, 'a'), "61191abbfdb5d1c77bceae556de82b39bfbfcb9a"},
      {&NewHash<THash_SHA>, std::string(64, 'a'), "6381391134b901db7a5a03699339bca31c409dde"},
      {&NewHash<THash_SHA>, std::string(65, 'a'), "b15055fc266b84dbb9f453a96d136bf3376cddeb"},
      {&NewHash<THash_RipeMD160>, std::string(55, 'a'), "0d8a8c9063a48576a7c97e9f95253a6e53ff6765"},
      {&NewHash<THash_RipeMD160>, std::string(56, 'a'), "e72334b46c83cc70bef979e15453706c95b888be"},
      {&NewHash<THash_RipeMD160>, std::string(64, 'a'), "9dfb7d374ad924f3f88de96291c33e9abed53e32"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(Lower(Hex(v.cls, v.input)), v.hex) << v.input.size() << " bytes";
  }
}

TEST(Hash, PiecewiseCalcEqualsOneCall) {
  std::string data(300, '\0');
  // Bytes i*7+3 wrap modulo 256, giving varied values with no run of equal bytes.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
  for (THashClass cls : {&NewHash<THash_MD4>, &NewHash<THash_RipeMD160>, &NewHash<THash_SHA>,
                         &NewHash<THash_CRC32>}) {
    auto h = cls();
    h->Init();
    std::size_t pos = 0;
    // Steps 0 and -5 must add nothing: n clamps them to 0, so pos is 1+63+64+65+2 = 195 after the
    // loop and the last call adds the remaining 105 bytes.
    for (int step : {1, 63, 64, 0, -5, 65, 2}) {
      int n = std::max(step, 0);
      h->Calc(data.data() + pos, step);
      pos += static_cast<std::size_t>(n);
    }
    h->Calc(data.data() + pos, static_cast<int>(data.size() - pos));
    h->Done();
    // CRC32 is in the list too, so the piecewise rule is checked for the checksum class as well as
    // the three digests.
    EXPECT_EQ(h->DigestStr(16), Hex(cls, data));
  }
}

TEST(Hash, PasswordHashText) {
  // HashPassword's text must equal what CalcString gives for THash_SHA over the same input, and
  // the hex below ties that digest to the SHA-0 vector for "abc".
  EXPECT_EQ(HashPassword("abc"), "AWN7yZMHBe36cXu/YQkZg/Ez+Q=");
  uint8_t digest[20];
  // CalcString fills the caller's 20-byte buffer with the raw digest and returns its text form.
  std::string text = THash::CalcString(&NewHash<THash_SHA>, digest, "abc");
  EXPECT_EQ(text, "AWN7yZMHBe36cXu/YQkZg/Ez+Q=");
  EXPECT_EQ(BufferToHex(digest, 20), "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880");
}

TEST(Hash, DigestTextForms) {
  auto h = NewHash<THash_SHA>();
  h->Init();
  h->Calc("abc", 3);
  h->Done();
  // Argument 0 must select the same text form as 64.
  EXPECT_EQ(h->DigestStr(0), h->DigestStr(64));
  EXPECT_EQ(h->DigestStr(16), "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880");
  // Argument 8 returns the raw digest bytes, 20 for this class, whose first and last bytes match
  // the first and last hex pairs checked just above.
  std::string raw = h->DigestStr(8);
  ASSERT_EQ(raw.size(), 20u);
  EXPECT_EQ(static_cast<uint8_t>(raw[0]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(raw[19]), 0x80);
}

TEST(Hash, Mime64Variant) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {std::string("\0\0\0", 3), ""},
      {"A", "QQ=="},
      {std::string("\x01\0\0", 3), "AQ"},
      {"", ""},
      {"AB", "QUI="},
      {"ABC", "QUJD"},
      {std::string("\0\0\x01", 3), "AAAB"},
      {std::string("\x01\0\0\0", 4), "AQ=="},
  };
  for (const auto& c : cases) {
    // The cases cover empty input, all-zero input, zero bytes at either end and lengths one to
    // four, so the expected texts pin how this variant treats zeros and padding.
    EXPECT_EQ(BufferToMIME64(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text);
  }
  // A negative size means up to the first NUL.
  EXPECT_EQ(BufferToMIME64("A\0B", -1), "QQ==");
  // Hex is uppercase and stops at the NUL; the 0xFF byte checks that a byte negative as a plain
  // char still gives two digits.
  EXPECT_EQ(BufferToHex("\x0a\xff\0\x01", -1), "0AFF");
}

TEST(Hash, Crc32) {
  EXPECT_EQ(CalcCRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CalcCRC32("", 0), 0u);
  // A null buffer gives 0 whatever size is passed.
  EXPECT_EQ(CalcCRC32(nullptr, 5), 0u);
  // Every byte of a long buffer counts: changing the last one changes the value.
  std::string big(65536, 'x');
  uint32_t before = CalcCRC32(big.data(), static_cast<int>(big.size()));
  big.back() = 'y';
  EXPECT_NE(CalcCRC32(big.data(), static_cast<int>(big.size())), before);
  // The digest bytes are the value little-endian.
  uint8_t d[4];
  THash::CalcBuffer(&NewHash<THash_CRC32>, d, "123456789", 9);
  EXPECT_EQ(d[0], 0x26);
  // 0xCBF43926 stored low byte first gives d[0] = 0x26 and d[3] = 0xCB.
  EXPECT_EQ(d[3], 0xCB);
}

TEST(Hash, Xor32) {
  auto sum = [](const std::string& s) {
    uint8_t d[4];
    THash::CalcBuffer(&NewHash<THash_XOR32>, d, s.data(), static_cast<int>(s.size()));
    // Rebuilds the 32-bit value from the digest bytes, lowest byte first.
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
  };
  EXPECT_EQ(sum(""), 0u);
  // Two bytes form one little-endian word: 0x01, 0x02 gives 0x0201.
  EXPECT_EQ(sum("\x01\x02"), 0x0201u);
  // rol5(0x0201) ^ 0x0403
  EXPECT_EQ(sum("\x01\x02\x03\x04"), (0x0201u << 5) ^ 0x0403u);
  // Odd length: the first two bytes are XORed in first, then words from the second byte on.
  EXPECT_EQ(sum("\x01\x02\x03"), (0x0201u << 5) ^ 0x0302u);
}

TEST(Hash, DestroyedObjectWipesDigest) {
  alignas(THash_SHA) unsigned char storage[sizeof(THash_SHA)];
  // Placement new into local storage keeps the bytes readable after the destructor runs.
  auto* h = new (storage) THash_SHA();
  h->Init();
  h->Calc("abc", 3);
  h->Done();
  // Offset of the digest inside the object, so the same bytes can be found in storage after
  // destruction.
  const std::ptrdiff_t offset =
      reinterpret_cast<const unsigned char*>(h->DigestKey()) - storage;
  ASSERT_GE(offset, 0);
  h->~THash_SHA();
  // All 20 SHA-0 digest bytes must read zero once the destructor has run.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(storage[offset + i], 0) << i;
}

}  // namespace
}  // namespace quillo
