// Stored form of compressed data, the algorithm registries, the managers and
// their progress reports, and the one-shot buffer helpers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/coding/CipherTestUtil.h"
#include "dbengine/coding/Compress_Zlib.h"
#include "dbengine/coding/DataProcess.h"
#include "dbengine/coding/Enc_Blowfish.h"
#include "dbengine/coding/Hash_SHA.h"
#include "platform/files/ByteCoding.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

using testutil::Bytes;
using testutil::Pattern;
using testutil::ToHex;

// Wraps test bytes in a memory stream for the coding calls.
TMemoryStream StreamOf(const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  return s;
}

// Copies the stream's whole contents, whatever its current position.
Bytes BytesOf(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.Size()); }

// Stores the bytes with a fresh zlib object at its starting level; the result is the size word
// followed by the body.
Bytes Compress(const Bytes& in) {
  TCompAlgo_Zlib zlib(nullptr);
  TMemoryStream src = StreamOf(in), dst;
  zlib.EncodeStream(&src, &dst, -1);
  return BytesOf(dst);
}

// The junk bytes must be gone and the position back at 0 afterwards, so DecodeStream must empty
// and rewind its output.
Bytes Decompress(const Bytes& in) {
  TCompAlgo_Zlib zlib(nullptr);
  TMemoryStream src = StreamOf(in), dst;
  dst.WriteBuffer("junk", 4);  // the output is emptied first
  zlib.DecodeStream(&src, &dst, -1);
  EXPECT_EQ(dst.Position(), 0);
  return BytesOf(dst);
}

// The first four bytes read as a little-endian signed size.
int32_t SizeWord(const Bytes& b) { return static_cast<int32_t>(GetLE32(b.data())); }

TEST(ZlibStorage, StoredForms) {
  const Bytes zeros(1000, 0);
  const Bytes random10 = Pattern(10, 1);
  const Bytes random4097 = Pattern(4097, 2);
  Bytes textBuf;
  for (int i = 0; i < 300; ++i) textBuf.insert(textBuf.end(), {'o', 'r', 'd', 'e', 'r', ' '});
  const Bytes text = textBuf;

  // Empty stays empty, both ways.
  EXPECT_TRUE(Compress({}).empty());
  // An empty stored form decodes to nothing rather than being refused for lacking a size word.
  EXPECT_TRUE(Decompress({}).empty());

  // Compressible: size word, then a zlib stream plain zlib decodes.
  for (const Bytes* in : {&zeros, &text}) {
    Bytes stored = Compress(*in);
    ASSERT_GT(stored.size(), 6u);
    EXPECT_EQ(SizeWord(stored), static_cast<int32_t>(in->size()));
    // The body alone must be smaller than the input; otherwise the raw form is chosen.
    EXPECT_LT(stored.size() - 4, in->size());
    // Level 1 is zlib's default level: header 78 9C.
    EXPECT_EQ(stored[4], 0x78);
    EXPECT_EQ(stored[5], 0x9C);
    Bytes plain(in->size());
    uLongf plainSize = static_cast<uLongf>(plain.size());
    // Plain zlib uncompress on the body after the size word must restore the input, so the body is
    // a standard zlib stream.
    ASSERT_EQ(uncompress(plain.data(), &plainSize, stored.data() + 4,
                         static_cast<uLong>(stored.size() - 4)),
              Z_OK);
    EXPECT_EQ(ToHex(plain), ToHex(*in));
    EXPECT_EQ(ToHex(Decompress(stored)), ToHex(*in));
  }

  // Incompressible: negative size word, then the bytes as they were.
  for (const Bytes* in : {&random10, &random4097}) {
    Bytes stored = Compress(*in);
    // A 10-byte input stores as size word -10 then the 10 bytes, 14 bytes in all.
    EXPECT_EQ(SizeWord(stored), -static_cast<int32_t>(in->size()));
    EXPECT_EQ(stored.size(), in->size() + 4);
    EXPECT_EQ(ToHex(Bytes(stored.begin() + 4, stored.end())), ToHex(*in));
    EXPECT_EQ(ToHex(Decompress(stored)), ToHex(*in));
  }
}

// The round trip must still hold when one stream is both source and destination of each call.
TEST(ZlibStorage, SameStreamInAndOut) {
  TCompAlgo_Zlib zlib(nullptr);
  // One highly repetitive and one pseudo-random input, so both stored forms pass through the
  // shared stream.
  for (const Bytes& in : {Bytes(5000, 'x'), Pattern(33, 4)}) {
    TMemoryStream s = StreamOf(in);
    zlib.EncodeStream(&s, &s, -1);
    zlib.DecodeStream(&s, &s, -1);
    EXPECT_EQ(ToHex(BytesOf(s)), ToHex(in));
  }
}

// Compressing keeps one zlib state per thread between blobs: whatever came
// before, at whatever level, a blob must come out as the bytes a fresh state
// gives it (stored blobs are compared byte for byte elsewhere).
TEST(ZlibStorage, ABlobCompressesTheSameWhateverWasCompressedBefore) {
  Bytes text, big;
  for (int i = 0; i < 300; ++i) text.insert(text.end(), {'m', 'e', 'm', 'o', ' ', uint8_t('0' + i % 10)});
  for (int i = 0; i < 40000; ++i) big.insert(big.end(), {uint8_t('a' + i % 7), uint8_t(i % 251), ' '});  // beyond one 64 KB slice
  // Inputs differ in size and compressibility: 1800 bytes of text, one byte, 120000 bytes, 700
  // pseudo-random bytes and 1000 zeros.
  const std::vector<Bytes> inputs = {text, Bytes(1, 'x'), big, Pattern(700, 9), Bytes(1000, 0)};
  // A new algorithm object per call, so whatever carries over between calls lives with the thread,
  // not the object.
  auto code = [](const Bytes& in, int level) {
    TCompAlgo_Zlib zlib(nullptr);
    zlib.SetLevel(level);
    TMemoryStream src = StreamOf(in), dst;
    zlib.EncodeStream(&src, &dst, -1);
    return BytesOf(dst);
  };
  auto fresh = [&](const Bytes& in, int level) {
    Bytes out;
    // Running in a new thread gives the blob that thread's first use of its state.
    std::thread([&] { out = code(in, level); }).join();  // a thread's first blob: a fresh state
    return out;
  };
  for (int level : {1, 0, 2, 4}) {
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      // A different blob at another level just before.
      code(inputs[(k + 1) % inputs.size()], (level + 1) % 4);
      EXPECT_EQ(ToHex(code(inputs[k], level)), ToHex(fresh(inputs[k], level))) << "level " << level << ", blob " << k;
    }
  }
}

TEST(ZlibStorage, LevelMapping) {
  // Pairs of engine level and the zlib level it maps to.
  const int cases[][2] = {{0, 9}, {1, Z_DEFAULT_COMPRESSION}, {2, 1}, {3, 1}, {4, 0}, {-1, 0}};
  for (auto& c : cases) EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(c[0]), c[1]) << c[0];
  TCompAlgo_Zlib zlib(nullptr);
  // A new object starts at engine level 1.
  EXPECT_EQ(zlib.GetLevel(), 1);
}

// Builds a stored form with any chosen size word, written little-endian, in front of body.
Bytes WithSizeWord(int32_t n, const Bytes& body) {
  Bytes b(body.size() + 4);
  PutLE32(b.data(), static_cast<uint32_t>(n));
  if (!body.empty()) std::memcpy(b.data() + 4, body.data(), body.size());
  return b;
}

TEST(ZlibStorage, DamagedDataIsRefused) {
  Bytes good = Compress(Bytes(3000, 'a'));
  Bytes stream(good.begin() + 4, good.end());
  // One mebibyte of zeros shrinks to a small stream.
  Bytes bomb = Compress(Bytes(1 << 20, 0));  // 1 MiB of zeros
  Bytes bombStream(bomb.begin() + 4, bomb.end());
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x55;

  struct Case {
    const char* what;
    Bytes data;
  };
  // Each case breaks one rule of the stored form: fewer bytes than a size word, a size word
  // disagreeing with what the stream inflates to, a body that is not valid zlib, or a raw size
  // whose magnitude differs from the byte count.
  const Case cases[] = {
      {"shorter than a size word", {1, 2, 3}},
      {"stream cut short", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"size word larger than the data", WithSizeWord(3001, stream)},
      {"size word smaller than the data", WithSizeWord(2999, stream)},
      {"forged huge size word", WithSizeWord(INT32_MAX, stream)},
      {"bomb behind a small size word", WithSizeWord(1000, bombStream)},
      {"not a zlib stream", WithSizeWord(100, Pattern(40, 3))},
      {"damaged stream", flipped},
      {"raw size not matching the bytes", WithSizeWord(-5, Pattern(9, 1))},
      {"lowest size word", WithSizeWord(INT32_MIN, Pattern(9, 1))},
  };
  for (const Case& c : cases) EXPECT_THROW(Decompress(c.data), EDatabaseError) << c.what;
  // The size word really bounds the output: the honest bomb still inflates.
  EXPECT_EQ(Decompress(bomb).size(), size_t(1 << 20));
}

TEST(ZlibStorage, RandomDamageNeverEscapesTheBuffers) {
  // Under the sanitizers this shows that no damage reads or writes out of bounds.
  Bytes text;
  // 400 bytes of one 20-character phrase repeated, so the compressed form is stored.
  for (int i = 0; i < 400; ++i) text.push_back(static_cast<uint8_t>("waybill 13800138000 "[i % 20]));
  const Bytes good = Compress(text);
  // Three noise bytes per round: where to damage, what to xor, and whether and how far to
  // truncate.
  Bytes noise = Pattern(3 * 500, 99);
  for (int round = 0; round < 500; ++round) {
    Bytes damaged = good;
    // The first noise byte scales to a position: 128 on a 200-byte buffer gives 100.
    std::size_t at = noise[3 * round] * damaged.size() / 256;
    // Or-ing in 1 makes the xor value nonzero, so the chosen byte always changes.
    damaged[at] ^= static_cast<uint8_t>(noise[3 * round + 1] | 1);
    // An odd third byte truncates to that many 256ths: 51 on 200 bytes keeps 10200 / 256 = 39
    // bytes.
    if (noise[3 * round + 2] & 1) damaged.resize(noise[3 * round + 2] * damaged.size() / 256);
    // Either outcome passes, a refusal as EDatabaseError or output within the bound; the
    // sanitizers catch the rest.
    try {
      Bytes out = Decompress(damaged);
      EXPECT_LE(out.size(), text.size() + 4);
    } catch (const EDatabaseError&) {
    }
  }
}

// Collects every progress percentage a manager reports, one list per kind.
struct RecordingOwner : TDataProcessOwner {
  std::vector<int> compress, uncompress, encrypt, decrypt;
  void CompressProgress(int p) override { compress.push_back(p); }
  void UncompressProgress(int p) override { uncompress.push_back(p); }
  void EncryptProgress(int p) override { encrypt.push_back(p); }
  void DecryptProgress(int p) override { decrypt.push_back(p); }
};

TEST(Registries, NamesIgnoreCase) {
  // Lookups ignore case and an unknown name gives -1.
  EXPECT_GE(FindCompressClass("zlib"), 0);
  for (const char* name : {"Blowfish", "TWOFISH", "gost"}) EXPECT_GE(FindEncryptClass(name), 0);
  EXPECT_EQ(FindEncryptClass("AES"), -1);

  TCompressMgr cm(nullptr);
  cm.SetAlgoName("zLiB");
  // Selecting by name makes an object of the registered class.
  EXPECT_NE(dynamic_cast<TCompAlgo_Zlib*>(cm.Algo()), nullptr);
  try {
    cm.SetAlgoName("LZMA");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    // The message carries the name as it was given.
    EXPECT_STREQ(e.what(), "Compression algorithm module 'LZMA' not found");
  }
  TEncryptMgr em(nullptr);
  try {
    em.SetAlgoName("AES");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Encryption algorithm module 'AES' not found");
  }
}

// An algorithm that does nothing, used only to register a class under test names.
class StoreAsIs : public TCompressAlgo {
 public:
  using TCompressAlgo::TCompressAlgo;
  void EncodeStream(TStream*, TStream*, int64_t) override {}
  void DecodeStream(TStream*, TStream*, int64_t) override {}
};

TEST(Registries, RegisteringAListedClassRenamesIt) {
  RegisterCompressClass(&NewCompressAlgo<StoreAsIs>, "TestStore");
  int place = FindCompressClass("teststore");
  ASSERT_GE(place, 0);
  // Registering the same factory again adds no entry: the existing one keeps its index and takes
  // the new name.
  RegisterCompressClass(&NewCompressAlgo<StoreAsIs>, "TestStore2");
  EXPECT_EQ(FindCompressClass("TestStore"), -1);
  EXPECT_EQ(FindCompressClass("TestStore2"), place);
}

TEST(Managers, NothingSelectedIsAGeneralError) {
  TCompressMgr cm(nullptr);
  TEncryptMgr em(nullptr);
  TMemoryStream a, b;
  uint8_t buf[4] = {};
  // Requires an EDatabaseError whose text is exactly "General error"; returning normally counts as
  // failure.
  auto expectGeneral = [](auto&& call) {
    try {
      call();
      ADD_FAILURE();
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "General error");
    }
  };
  // Every coding, mode, key and Done call needs a selected algorithm.
  expectGeneral([&] { cm.EncodeStream(&a, &b, 0); });
  expectGeneral([&] { cm.DecodeStream(&a, &b, 0); });
  expectGeneral([&] { em.EncodeStream(&a, &b, 0); });
  expectGeneral([&] { em.DecodeStream(&a, &b, 0); });
  expectGeneral([&] { em.EncodeBuffer(buf, buf, 4); });
  expectGeneral([&] { em.DecodeBuffer(buf, buf, 4); });
  expectGeneral([&] { em.SetMode(1); });
  expectGeneral([&] { em.InitKey("x"); });
  expectGeneral([&] { em.Done(); });
}

TEST(Managers, SelectingTheSameClassKeepsKeyAndMode) {
  TEncryptMgr em(nullptr);
  em.SetAlgoName("Blowfish");
  em.SetMode(cmCBC);
  em.InitKey("pw");
  TDataProcessAlgo* before = em.Algo();
  // The same class under another case keeps the object, its mode and its key.
  em.SetAlgoName("BLOWFISH");
  EXPECT_EQ(em.Algo(), before);
  EXPECT_EQ(em.EncryptAlgo()->GetMode(), cmCBC);
  uint8_t buf[8] = {};
  EXPECT_NO_THROW(em.EncodeBuffer(buf, buf, 8));
  em.SetAlgoName("Gost");  // another class: a fresh, unkeyed object
  EXPECT_NE(dynamic_cast<TEncAlgo_Gost*>(em.Algo()), nullptr);
  // Coding before InitKey throws EEncryptException.
  EXPECT_THROW(em.EncodeBuffer(buf, buf, 8), EEncryptException);
}

TEST(Managers, EveryValueStartsFromTheInitialVector) {
  for (const char* name : {"Blowfish", "Twofish", "Gost"}) {
    TEncryptMgr em(nullptr);
    em.SetAlgoName(name);
    em.InitKey("secret");
    // sizeof value includes the closing NUL, so the decoded buffer is a C string again.
    const char value[] = "13800138000 Hangzhou";
    char a[sizeof value], b[sizeof value];
    em.EncodeBuffer(value, a, sizeof value);
    em.EncodeBuffer(value, b, sizeof value);
    // Two consecutive calls giving equal bytes mean no chaining state carries from one value to
    // the next.
    EXPECT_EQ(std::memcmp(a, b, sizeof value), 0) << name;
    em.DecodeBuffer(a, a, sizeof value);
    EXPECT_STREQ(a, value);
  }
}

TEST(Managers, StreamsAreCodedInPiecesLikeOneBuffer) {
  RecordingOwner owner;
  TEncryptMgr em(&owner);
  em.SetAlgoName("Twofish");
  em.SetMode(cmMode0);
  // In cmMode0 the stream output must equal one EncodeBuffer over all 10000 bytes, so each piece
  // must continue where the previous one stopped.
  em.InitKey("secret");
  const Bytes plain = Pattern(10000, 6);
  Bytes whole = plain;
  em.EncodeBuffer(whole.data(), whole.data(), static_cast<int>(whole.size()));

  TMemoryStream src = StreamOf(plain), dst;
  em.EncodeStream(&src, &dst, -1);
  EXPECT_EQ(ToHex(BytesOf(dst)), ToHex(whole));
  // 41 and 82 are ProgressPercent of 4096 and 8192 out of 10000, so the pieces are 4096 bytes; the
  // list ends with 100 and then 0.
  EXPECT_EQ(owner.encrypt, (std::vector<int>{0, 41, 82, 100, 0}));

  // No destination: coded in place, from the stream's current position.
  TMemoryStream inPlace = StreamOf(whole);
  // Rewound because coding without a destination starts at the current position.
  inPlace.SetPosition(0);
  em.DecodeStream(&inPlace, nullptr, static_cast<int64_t>(whole.size()));
  EXPECT_EQ(ToHex(BytesOf(inPlace)), ToHex(plain));
  EXPECT_EQ(owner.decrypt, (std::vector<int>{0, 41, 82, 100, 0}));
}

// A stored text is NUL-padded: decoding it up to its NUL gives what decoding
// the whole slot gives, in every cipher and mode, whatever the text's length
// against the block size; bytes after the NUL come back as 0.
TEST(Managers, TextsDecodeUpToTheirNulLikeTheWholeSlot) {
  for (const char* name : {"Blowfish", "Twofish", "Gost"}) {
    // Covers every mode value from cmMode0 through cmECB.
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      TEncryptMgr em(nullptr);
      em.SetAlgoName(name);
      em.SetMode(mode);
      em.InitKey("secret");
      for (int slot : {1, 8, 17, 31, 201}) {
        for (int length : {0, 1, 7, 8, 15, 16, 17, 33, 200, 201}) {
          // Lengths over the slot are skipped, so the 1-byte slot is tried only with lengths 0 and
          // 1.
          if (length > slot) continue;
          Bytes plain(std::size_t(slot), 0);
          for (int i = 0; i < length; ++i) plain[std::size_t(i)] = uint8_t('a' + i % 26);
          // text starts as 0xEE, so any byte DecodeText leaves unwritten shows up in the
          // comparison.
          Bytes coded(plain.size()), whole(plain.size()), text(plain.size(), 0xEE);
          em.EncodeBuffer(plain.data(), coded.data(), slot);
          em.DecodeBuffer(coded.data(), whole.data(), slot);
          em.DecodeText(coded.data(), text.data(), slot);
          const std::string where = std::string(name) + " mode " + std::to_string(mode) + " slot " +
                                    std::to_string(slot) + " length " + std::to_string(length);
          // ECB leaves a partial tail block as stored: compare with the whole decode.
          EXPECT_EQ(ToHex(text), ToHex(whole)) << where;
          if (mode != cmECB) {
            EXPECT_EQ(ToHex(text), ToHex(plain)) << where;
          }
        }
      }
      // Bytes after the NUL that are not 0 (a file written elsewhere) come back as 0.
      Bytes plain = Pattern(40, 3);
      // Earlier pattern bytes may already be 0, so the expectation is cut at the first NUL
      // wherever it falls.
      plain[5] = 0;
      Bytes coded(plain.size()), text(plain.size());
      em.EncodeBuffer(plain.data(), coded.data(), 40);
      em.DecodeText(coded.data(), text.data(), 40);
      const auto nul = std::find(plain.begin(), plain.end(), uint8_t(0));
      Bytes expected(plain.begin(), nul);
      expected.resize(40, 0);
      EXPECT_EQ(ToHex(text), ToHex(expected)) << name << " mode " << mode;
    }
  }
}

TEST(Managers, CompressionProgressReachesTheOwner) {
  RecordingOwner owner;
  TCompressMgr cm(&owner);
  cm.SetAlgoName("ZLIB");
  // 300000 bytes, mostly zeros, with every seventh byte set from its index.
  Bytes in(300000, 0);
  for (std::size_t i = 0; i < in.size(); i += 7) in[i] = static_cast<uint8_t>(i);
  TMemoryStream src = StreamOf(in), packed, back;
  cm.EncodeStream(&src, &packed, -1);
  cm.DecodeStream(&packed, &back, -1);
  EXPECT_EQ(ToHex(BytesOf(back)), ToHex(in));
  for (auto* events : {&owner.compress, &owner.uncompress}) {
    ASSERT_FALSE(events->empty());
    // Percentages never go down and end at 100, both compressing and decompressing.
    EXPECT_TRUE(std::is_sorted(events->begin(), events->end()));
    EXPECT_EQ(events->back(), 100);
  }
}

TEST(Managers, CompressThenEncryptRoundTripAndWrongPassword) {
  TCompressMgr cm(nullptr);
  cm.SetAlgoName("ZLIB");
  TEncryptMgr em(nullptr);
  em.SetAlgoName("Gost");
  em.InitKey("right");
  Bytes in(5000, 'q');
  TMemoryStream src = StreamOf(in), packed, sealed;
  cm.EncodeStream(&src, &packed, -1);
  // Compressed first, then encrypted; opening runs the two in reverse order.
  em.EncodeStream(&packed, &sealed, -1);

  TMemoryStream opened, back;
  em.DecodeStream(&sealed, &opened, -1);
  cm.DecodeStream(&opened, &back, -1);
  EXPECT_EQ(ToHex(BytesOf(back)), ToHex(in));

  TEncryptMgr wrong(nullptr);
  wrong.SetAlgoName("Gost");
  wrong.InitKey("wrong");
  TMemoryStream garbled, out;
  // Decoding under the wrong key does not throw itself; the garbled bytes are refused when
  // decompressed.
  wrong.DecodeStream(&sealed, &garbled, -1);
  EXPECT_THROW(cm.DecodeStream(&garbled, &out, -1), EDatabaseError);
}

TEST(OneShot, EncryptAndDecryptBuffer) {
  for (const char* name : {"Blowfish", "twofish", "GOST"}) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      Bytes data = Pattern(257, 11);  // the size of the comments area
      Bytes work = data;
      EncryptBuffer(work.data(), static_cast<int>(work.size()), name, mode, "pw");
      // Encryption must change the 257 bytes in every mode.
      EXPECT_NE(ToHex(work), ToHex(data));
      DecryptBuffer(work.data(), static_cast<int>(work.size()), name, mode, "pw");
      EXPECT_EQ(ToHex(work), ToHex(data)) << name << " mode " << mode;
    }
  }
  // The same bytes as the cipher keyed directly.
  Bytes data(257, 0), direct(257, 0);
  // In cmMode0 the one-shot helper must give the same bytes as a Blowfish object keyed by
  // InitKey("pw") in its starting mode.
  EncryptBuffer(data.data(), 257, "Blowfish", cmMode0, "pw");
  TEnc_Blowfish bf;
  bf.InitKey("pw");
  bf.EncodeBuffer(direct.data(), direct.data(), 257);
  EXPECT_EQ(ToHex(data), ToHex(direct));
  // An unregistered cipher name throws EDatabaseError.
  EXPECT_THROW(EncryptBuffer(data.data(), 257, "Serpent", 0, "pw"), EDatabaseError);
}

TEST(OneShot, PasswordsAreTextKeyedByTheirGbkBytes) {
  // Every password the engine takes is UTF-8; keys and the stored hash come
  // from its GBK bytes, as the database files hold them.
  const std::string password = "运单密码";
  const std::string gbk = Utf8ToGbk(password);
  // The conversion must change the bytes, or the test could not tell keying by UTF-8 from keying
  // by GBK.
  ASSERT_NE(gbk, password);
  // The stored password hash is the THash_SHA digest of the GBK bytes.
  EXPECT_EQ(HashPassword(password), THash::CalcString(&NewHash<THash_SHA>, nullptr, gbk));
  Bytes data(257, 0), direct(257, 0);
  EncryptBuffer(data.data(), 257, "Blowfish", cmMode0, password);
  TEnc_Blowfish bf;
  uint8_t key[20];
  // The Blowfish key is the 20-byte THash_SHA digest of the same GBK bytes.
  THash::CalcString(&NewHash<THash_SHA>, key, gbk);
  bf.Init(key, 20, nullptr);
  bf.EncodeBuffer(direct.data(), direct.data(), 257);
  EXPECT_EQ(ToHex(data), ToHex(direct));
  DecryptBuffer(data.data(), 257, "Blowfish", cmMode0, password);
  // Decrypting with the same UTF-8 password restores the zeros.
  EXPECT_EQ(ToHex(data), ToHex(Bytes(257, 0)));
}

TEST(Progress, RoundsHalvesToEven) {
  // Rows are done, total and percent: 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2, 5/200 is
  // 2.5 and gives 2, 7/200 is 3.5 and gives 4; 0 of 0 gives 0.
  const int64_t cases[][3] = {{0, 0, 0},   {4096, 10000, 41}, {8192, 10000, 82}, {1, 200, 0},
                              {3, 200, 2}, {5, 200, 2},       {7, 200, 4},       {1, 1, 100}};
  for (auto& c : cases) EXPECT_EQ(ProgressPercent(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

// A text slot decoded up to the text's end gives the same bytes as decoding
// it whole, for every cipher and mode, texts ending inside, on and after a
// piece's edge and none ending at all; the chaining starts afresh afterwards.
TEST(Managers, ATextSlotDecodesUpToItsEndLikeTheWholeSlot) {
  for (const char* algo : {"Blowfish", "Twofish", "Gost"}) {
    for (int mode = cmMode0; mode <= cmECB; ++mode) {
      TEncryptMgr em(nullptr);
      em.SetAlgoName(algo);
      em.SetMode(mode);
      em.InitKey("pw");
      for (int size : {5, 21, 33, 201}) {
        // Lengths sit just before, on and after multiples of 8 and 16, and at the full size, where
        // no NUL ends the text.
        for (int length : {0, 1, 7, 8, 15, 16, 31, 32, 33, 64, 200, 201}) {
          if (length > size) continue;
          Bytes plain(std::size_t(size), 0);
          for (int i = 0; i < length; ++i) plain[std::size_t(i)] = uint8_t('a' + i % 26);
          Bytes coded(plain.size()), text(plain.size(), 0xEE), again(plain.size());
          em.EncodeBuffer(plain.data(), coded.data(), size);
          em.DecodeText(coded.data(), text.data(), size);
          EXPECT_EQ(text, plain) << algo << " mode " << mode << " size " << size << " length " << length;
          // Decoding the whole slot afterwards with the same manager must still give the plain
          // bytes, so DecodeText leaves no chaining state behind.
          em.DecodeBuffer(coded.data(), again.data(), size);
          EXPECT_EQ(again, plain) << algo << " mode " << mode << " size " << size << " length " << length;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillo
