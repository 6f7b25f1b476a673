// The five block modes against formulations written here from the block
// function alone, round trips for every cipher and mode, and the key set-up
// from a password.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbengine/coding/CipherTestUtil.h"
#include "dbengine/coding/Enc_Blowfish.h"
#include "dbengine/coding/Enc_Gost.h"
#include "dbengine/coding/Enc_Twofish.h"
#include "dbengine/coding/Hash_SHA.h"

namespace quillo {
namespace {

using testutil::Bytes;
using testutil::EncodeBlock;
using testutil::Pattern;
using testutil::ToHex;

struct Kind {
  const char* name;
  TEncryptClass cls;
};
const Kind kKinds[] = {{"Blowfish", &NewEncrypt<TEnc_Blowfish>},
                       {"Twofish", &NewEncrypt<TEnc_Twofish>},
                       {"Gost", &NewEncrypt<TEnc_Gost>}};

std::unique_ptr<TEncrypt> Keyed(const Kind& kind, int mode, const std::string& password = "secret") {
  auto c = kind.cls();
  c->SetMode(mode);
  c->InitKey(password);
  return c;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

Bytes XorB(const Bytes& a, const Bytes& b) {
  Bytes r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] ^ b[i];
  return r;
}

// Textbook forms of the modes over the block function E of `e`, from the
// initial vector iv. Mode 0 is the engine's own chaining as documented.
Bytes Reference(TEncrypt& e, int mode, const Bytes& iv, const Bytes& p) {
  const std::size_t bs = iv.size();
  Bytes c, f = iv;
  std::size_t i = 0;
  switch (mode) {
    case cmMode0:
      for (; i + bs <= p.size(); i += bs) {
        Bytes block = EncodeBlock(e, XorB(Slice(p, i, bs), f));
        f = XorB(block, f);
        c.insert(c.end(), block.begin(), block.end());
      }
      if (i < p.size()) {
        Bytes k = EncodeBlock(e, f);
        Bytes tail = XorB(Slice(p, i, p.size() - i), k);
        c.insert(c.end(), tail.begin(), tail.end());
      }
      break;
    case cmCBC:  // C[i] = E(P[i] xor C[i-1]), C[-1] = IV
      for (; i + bs <= p.size(); i += bs) {
        f = EncodeBlock(e, XorB(Slice(p, i, bs), f));
        c.insert(c.end(), f.begin(), f.end());
      }
      if (i < p.size()) {
        Bytes tail = XorB(Slice(p, i, p.size() - i), EncodeBlock(e, f));
        c.insert(c.end(), tail.begin(), tail.end());
      }
      break;
    case cmCFB8:  // shift register fed with cipher text bytes
    case cmOFB8:  // shift register fed with key stream bytes
      for (uint8_t byte : p) {
        uint8_t k = EncodeBlock(e, f)[0];
        uint8_t out = byte ^ k;
        f.erase(f.begin());
        f.push_back(mode == cmCFB8 ? out : k);
        c.push_back(out);
      }
      break;
    case cmECB:
      for (; i + bs <= p.size(); i += bs) {
        Bytes block = EncodeBlock(e, Slice(p, i, bs));
        c.insert(c.end(), block.begin(), block.end());
      }
      c.insert(c.end(), p.begin() + static_cast<long>(i), p.end());  // tail left as is
      break;
  }
  return c;
}

TEST(BlockModes, EachModeMatchesItsTextbookForm) {
  for (const Kind& kind : kKinds) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      auto coder = Keyed(kind, mode);
      auto blockFn = Keyed(kind, cmECB);
      const std::size_t bs = static_cast<std::size_t>(coder->BlockSize());
      // The initial vector is the encryption of an all-0xFF block.
      Bytes iv = EncodeBlock(*blockFn, Bytes(bs, 0xFF));
      ASSERT_EQ(ToHex(Bytes(coder->Vector(), coder->Vector() + bs)), ToHex(iv)) << kind.name;
      for (std::size_t n : {std::size_t(0), std::size_t(1), bs - 1, bs, bs + 3, 5 * bs, 5 * bs + 1}) {
        SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(mode) + " n " +
                     std::to_string(n));
        Bytes plain = Pattern(n, static_cast<uint32_t>(n + 17 * mode));
        Bytes expect = Reference(*blockFn, mode, iv, plain);
        Bytes out(n);
        coder->EncodeBuffer(plain.data(), out.data(), static_cast<int>(n));
        coder->Done();
        EXPECT_EQ(ToHex(out), ToHex(expect));
        Bytes back(n);
        coder->DecodeBuffer(out.data(), back.data(), static_cast<int>(n));
        coder->Done();
        EXPECT_EQ(ToHex(back), ToHex(plain));
      }
    }
  }
}

TEST(BlockModes, RoundTripEveryCipherModeAndLength) {
  for (const Kind& kind : kKinds) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      auto c = Keyed(kind, mode);
      const int bs = c->BlockSize();
      for (int n : {0, 1, bs - 1, bs, bs + 1, 4097}) {
        SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(mode) + " n " +
                     std::to_string(n));
        Bytes plain = Pattern(static_cast<std::size_t>(n), static_cast<uint32_t>(n + mode));
        Bytes work = plain;
        c->EncodeBuffer(work.data(), work.data(), n);  // in place
        c->Done();
        if (n >= bs) {
          EXPECT_NE(ToHex(work), ToHex(plain));
        }
        c->DecodeBuffer(work.data(), work.data(), n);
        c->Done();
        EXPECT_EQ(ToHex(work), ToHex(plain));
      }
    }
  }
}

TEST(BlockModes, ChainingCarriesOverBetweenCallsUntilDone) {
  for (const Kind& kind : kKinds) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      auto c = Keyed(kind, mode);
      const std::size_t bs = static_cast<std::size_t>(c->BlockSize());
      Bytes plain = Pattern(6 * bs + 5, 3);
      Bytes whole(plain.size()), pieces(plain.size());
      c->EncodeBuffer(plain.data(), whole.data(), static_cast<int>(plain.size()));
      c->Done();
      // Split after whole blocks (modes 2 and 3 also split anywhere).
      const std::size_t cut = 2 * bs;
      c->EncodeBuffer(plain.data(), pieces.data(), static_cast<int>(cut));
      c->EncodeBuffer(plain.data() + cut, pieces.data() + cut, static_cast<int>(plain.size() - cut));
      c->Done();
      EXPECT_EQ(ToHex(pieces), ToHex(whole)) << kind.name << " mode " << mode;
      // Decoding carries on the same way, also after a call that ended
      // inside a block (its key block then moves the chaining on).
      for (const std::size_t at : {cut, cut + 3}) {
        Bytes coded(plain.size()), back(plain.size());
        c->EncodeBuffer(plain.data(), coded.data(), static_cast<int>(at));
        c->EncodeBuffer(plain.data() + at, coded.data() + at, static_cast<int>(plain.size() - at));
        c->Done();
        c->DecodeBuffer(coded.data(), back.data(), static_cast<int>(at));
        c->DecodeBuffer(coded.data() + at, back.data() + at, static_cast<int>(plain.size() - at));
        c->Done();
        EXPECT_EQ(ToHex(back), ToHex(plain)) << kind.name << " mode " << mode << " cut " << at;
      }
    }
  }
}

TEST(BlockModes, ShortValuesFromTheInitialVector) {
  for (const Kind& kind : kKinds) {
    auto c = Keyed(kind, cmMode0);
    const uint8_t value[4] = {'a', 'b', 'c', 'd'};
    uint8_t first[4], second[4];
    c->EncodeBuffer(value, first, 4);
    c->Done();
    c->EncodeBuffer(value, second, 4);
    c->Done();
    EXPECT_EQ(ToHex(Bytes(first, first + 4)), ToHex(Bytes(second, second + 4))) << kind.name;
    // Without Done the second value carries on from the first and differs.
    c->EncodeBuffer(value, first, 4);
    c->EncodeBuffer(value, second, 4);
    c->Done();
    EXPECT_NE(ToHex(Bytes(first, first + 4)), ToHex(Bytes(second, second + 4))) << kind.name;
  }
}

// A record's values decoded together give what each slot decoded alone from
// the vector gives (a text up to its first NUL, then zeros): values of every
// length around the block edges, texts ending in any piece or not at all,
// decoded in place or elsewhere, every cipher and mode.
TEST(BlockModes, SlotsDecodedTogetherMatchEachAlone) {
  const std::vector<int> mixed = {0, 1, 4, 7, 8, 9, 15, 16, 17, 21, 31, 32, 33, 41, 63, 64, 65, 201, 251};
  // Numbers, dates and flags only (a footer pass), more than one group of blocks.
  std::vector<int> numbers;
  for (int i = 0; i < 120; ++i) numbers.push_back(i % 3 ? 8 : i % 9);
  for (const auto& [sizes, textsToo] : {std::pair{mixed, true}, std::pair{numbers, false}})
  for (const Kind& kind : kKinds) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      auto c = Keyed(kind, mode);
      std::vector<Bytes> coded, expected;
      std::vector<bool> text;
      uint32_t seed = 1;
      for (int size : sizes)
        for (int kindOfValue = 0; kindOfValue < (textsToo ? 3 : 1); ++kindOfValue) {  // number, short text, text without end
          Bytes plain = Pattern(std::size_t(size), ++seed);
          for (auto& b : plain) b = uint8_t(b | 1);  // no NUL of its own
          const bool isText = kindOfValue > 0;
          if (kindOfValue == 1 && size > 0) plain[seed % std::size_t(size)] = 0;
          Bytes code(plain.size()), back(plain.size());
          c->EncodeBuffer(plain.data(), code.data(), size);
          c->Done();
          c->DecodeBuffer(code.data(), back.data(), size);
          c->Done();
          if (isText)
            for (std::size_t k = 0; k < back.size(); ++k)
              if (back[k] == 0) {
                std::fill(back.begin() + long(k), back.end(), uint8_t(0));
                break;
              }
          coded.push_back(code);
          expected.push_back(back);
          text.push_back(isText);
        }
      std::vector<Bytes> out(coded.size());
      std::vector<TEncrypt::TSlot> values;
      for (std::size_t i = 0; i < coded.size(); ++i) {
        out[i] = i % 2 ? coded[i] : Bytes(coded[i].size(), 0xAA);
        values.push_back({i % 2 ? out[i].data() : coded[i].data(), out[i].data(), int(coded[i].size()), text[i]});
      }
      Bytes half(5);
      c->DecodeBuffer(half.data(), half.data(), 5);  // chaining left mid-way before
      c->DecodeSlots(values.data(), int(values.size()));
      for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(ToHex(out[i]), ToHex(expected[i])) << kind.name << " mode " << mode << " slot " << i;
      Bytes again(coded.back().size());
      c->DecodeBuffer(coded.back().data(), again.data(), int(again.size()));  // chaining back at the vector
      c->Done();
      EXPECT_EQ(ToHex(Bytes(again.begin(), again.begin() + 8)), ToHex(Bytes(expected.back().begin(), expected.back().begin() + 8)))
          << kind.name << " mode " << mode;
    }
  }
}

TEST(BlockModes, EcbLeavesAPartialTailAlone) {
  auto c = Keyed(kKinds[0], cmECB);
  Bytes plain = Pattern(12, 5);
  Bytes out(12);
  c->EncodeBuffer(plain.data(), out.data(), 12);
  EXPECT_EQ(ToHex(Slice(out, 8, 4)), ToHex(Slice(plain, 8, 4)));
  EXPECT_NE(ToHex(Slice(out, 0, 8)), ToHex(Slice(plain, 0, 8)));
}

TEST(BlockModes, InvalidModeIsRefused) {
  TEnc_Gost c;
  EXPECT_THROW(c.SetMode(5), EDatabaseError);
  EXPECT_THROW(c.SetMode(-1), EDatabaseError);
  EXPECT_EQ(c.Mode(), cmMode0);
}

TEST(CipherKeys, PasswordKeyIsTheSha0Digest) {
  for (const Kind& kind : kKinds) {
    auto fromPassword = Keyed(kind, cmCBC, "abc");
    uint8_t digest[20];
    THash::CalcString(&NewHash<THash_SHA>, digest, "abc");
    auto fromDigest = kind.cls();
    fromDigest->SetMode(cmCBC);
    fromDigest->Init(digest, 20, nullptr);
    EXPECT_TRUE(fromPassword->GetFlag(TEncrypt::flagKeyFromPassword));
    EXPECT_FALSE(fromDigest->GetFlag(TEncrypt::flagKeyFromPassword));
    Bytes plain = Pattern(40, 1), a(40), b(40);
    fromPassword->EncodeBuffer(plain.data(), a.data(), 40);
    fromDigest->EncodeBuffer(plain.data(), b.data(), 40);
    EXPECT_EQ(ToHex(a), ToHex(b)) << kind.name;
    // The digest left in the cipher's hash object is no longer the key.
    EXPECT_NE(ToHex(Bytes(fromPassword->Hash()->DigestKey(), fromPassword->Hash()->DigestKey() + 20)),
              ToHex(Bytes(digest, digest + 20)));
  }
}

// Keying again with the key in place keeps its schedule; any other key,
// a given vector, or a key set with Init in between makes a new one. Each
// cipher must code as a fresh one keyed the same way.
TEST(CipherKeys, KeyingAgainCodesAsAFreshKey) {
  for (const Kind& kind : kKinds) {
    auto expect = [&](TEncrypt& c, const std::string& password, const char* step) {
      auto fresh = Keyed(kind, cmMode0, password);
      Bytes plain = Pattern(29, 3), a(29), b(29);
      c.EncodeBuffer(plain.data(), a.data(), 29);
      c.Done();
      fresh->EncodeBuffer(plain.data(), b.data(), 29);
      EXPECT_EQ(ToHex(a), ToHex(b)) << kind.name << ": " << step;
    };
    auto c = Keyed(kind, cmMode0, "one");
    Bytes half(3);
    c->EncodeBuffer(half.data(), half.data(), 3);  // chaining state left mid-way
    c->InitKey("one");
    expect(*c, "one", "same password");
    c->InitKey("two");
    expect(*c, "two", "another password");
    c->InitKey("one");
    expect(*c, "one", "the first again");
    const Bytes iv = Pattern(std::size_t(c->BlockSize()), 9);
    c->InitKey("one", iv.data());
    c->InitKey("one");
    expect(*c, "one", "after a given vector");
    const Bytes raw = Pattern(20, 5);
    c->Init(raw.data(), 20, nullptr);
    c->InitKey("one");
    expect(*c, "one", "after Init");
  }
}

TEST(CipherKeys, GivenVectorAndOverlongKeys) {
  TEnc_Blowfish a, b;
  Bytes iv = Pattern(8, 4);
  Bytes key = Pattern(60, 8);
  a.Init(key.data(), 60, iv.data());
  b.Init(key.data(), 56, iv.data());  // keys are cut to MaxKeySize
  EXPECT_EQ(ToHex(Bytes(a.Vector(), a.Vector() + 8)), ToHex(iv));
  Bytes plain = Pattern(24, 2), x(24), y(24);
  a.EncodeBuffer(plain.data(), x.data(), 24);
  b.EncodeBuffer(plain.data(), y.data(), 24);
  EXPECT_EQ(ToHex(x), ToHex(y));
}

TEST(CipherKeys, CodingBeforeAKeyIsRefused) {
  for (const Kind& kind : kKinds) {
    auto c = kind.cls();
    uint8_t buf[8] = {};
    try {
      c->EncodeBuffer(buf, buf, 8);
      ADD_FAILURE() << "no error for " << kind.name;
    } catch (const EEncryptException& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(c->ClassName()) + " is not initialized call Init() or InitKey() before.");
      EXPECT_EQ(e.ErrorCode(), 3);
    }
    // Protect forgets the key again.
    c->InitKey("k");
    c->Protect();
    EXPECT_THROW(c->DecodeBuffer(buf, buf, 0), EDatabaseError);
  }
}

}  // namespace
}  // namespace quillo
