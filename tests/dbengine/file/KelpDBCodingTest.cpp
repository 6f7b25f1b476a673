/*
 * Tests how a KelpDB file's compression and encryption settings are stored and applied. Creation
 * writes the chosen algorithm names, password hash and cipher mode into the file, and opening
 * reads them back into the file object's coding managers. Each test builds a fresh database in a
 * temporary folder through Create and opens it with TKelpDBFileIO; for an encrypted file the right
 * password must pass CheckPassword before coding works. Blobs and fixed slots are checked by round
 * trips through EncodeStream, ReadBlobData and DecodeStream, and progress by a host that records
 * each percentage it is handed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbengine/coding/Hash_SHA.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/support/KelpDBSampleFiles.h"
#include "dbengine/support/KelpDBTestFiles.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

using testing::BytesOf;
using testing::ErrorOf;
using testing::TempFolder;

// Creates coded.kdb in dir with level-1 compression, CRC32 on and the caller's cipher and
// password, and returns its path. EXPECT_TRUE is used because gtest's ASSERT macros can only
// appear in functions returning void.
std::string Create(const TempFolder& dir, bool compress, bool encrypt, const std::string& cipher = "Blowfish",
                   const std::string& password = "secret") {
  std::string file = dir / "coded.kdb";
  TKelpDBFileIO io;
  EXPECT_TRUE(io.CreateDatabase(file, {.CompressBlob = compress,
                                       .CompressLevel = 1,
                                       .Encrypt = encrypt,
                                       .EncryptAlgoName = cipher,
                                       .Password = password,
                                       .CRC32 = true}));
  return file;
}

TEST(KelpDBCoding, EncryptedFilePasswordAndComments) {
  TempFolder dir;
  std::string file = Create(dir, false, true);
  std::string bytes = testing::ReadFile(file);
  ASSERT_EQ(bytes.size(), 3821u);
  // The comments area holds the encryption of 257 zero bytes.
  std::vector<uint8_t> zeros(257, 0);
  // Encrypting 257 zero bytes in mode 0 with the same password must match what creation wrote at
  // offset 12, so the whole comments area is coded as one buffer, not just the text in it.
  EncryptBuffer(zeros.data(), 257, "Blowfish", 0, "secret");
  EXPECT_EQ(bytes.substr(12, 257), std::string(zeros.begin(), zeros.end()));
  EXPECT_EQ(bytes.substr(269, 2048), std::string(2048, '\0'));  // extra data never encrypted

  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  // The stored hash equals HashPassword of the creation password, and Open reads it without being
  // given any password.
  EXPECT_EQ(io.Options().PasswordHash, HashPassword("secret"));
  EXPECT_FALSE(io.CheckPassword("wrong"));
  uint8_t slot[4] = {1, 2, 3, 4};
  // After a wrong password the encryption manager stays uninitialised, and coding a buffer throws
  // a message containing "is not initialized".
  EXPECT_NE(ErrorOf([&] { io.EncodeBuffer(slot, slot, true, 4); }).find("is not initialized"), std::string::npos);
  // The right password initialises the manager; every coding call below depends on this step.
  EXPECT_TRUE(io.CheckPassword("secret"));

  std::string text;
  // Reading comments decrypts the area with the password; a new file gives an empty string.
  ASSERT_TRUE(io.GetComments(text, "secret"));
  EXPECT_EQ(text, "");
  // Multibyte UTF-8 text survives the encrypt-and-decrypt round trip unchanged.
  ASSERT_TRUE(io.SetComments("备注 note", "secret"));
  ASSERT_TRUE(io.GetComments(text, "secret"));
  EXPECT_EQ(text, "备注 note");
  EXPECT_EQ(testing::ReadFile(file).find("note"), std::string::npos);  // stored encrypted
}

TEST(KelpDBCoding, AlgorithmNamesAreChecked) {
  TempFolder dir;
  TKelpDBFileIO io;
  // An unknown cipher name is refused at creation with the module-not-found message.
  EXPECT_EQ(ErrorOf([&] { io.CreateDatabase(dir / "a.kdb", {.Encrypt = true, .EncryptAlgoName = "Nope"}); }),
            "Encryption algorithm module 'Nope' not found");
  // The compression name is not checked at creation, only when opening.
  ASSERT_TRUE(io.CreateDatabase(dir / "b.kdb", {.CompressBlob = true, .CompressAlgoName = "LZX"}));
  // Open fails and leaves the object closed, so a file naming an unknown compressor cannot be
  // read.
  EXPECT_EQ(ErrorOf([&] { io.Open(dir / "b.kdb", mtDisk, false); }), "Compression algorithm module 'LZX' not found");
  EXPECT_FALSE(io.IsOpen());
  // Names match without case.
  ASSERT_TRUE(io.CreateDatabase(dir / "c.kdb", {.CompressBlob = true,
                                                    .CompressAlgoName = "zlib",
                                                    .Encrypt = true,
                                                    .EncryptAlgoName = "gost"}));
  // Lower-case names still find their modules; an empty error string means Open succeeded.
  EXPECT_EQ(ErrorOf([&] { io.Open(dir / "c.kdb", mtDisk, false); }), "");
}

TEST(KelpDBCoding, StoredCipherModeIsApplied) {
  TempFolder dir;
  std::string file = Create(dir, false, true, "Twofish");
  std::string bytes = testing::ReadFile(file);
  // The byte at 2353 is read back as the cipher mode: setting it to 2 after creation makes the
  // opened file's Twofish object run in mode 2, so the mode comes from the file.
  bytes[2353] = 2;
  testing::WriteFile(file, bytes);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  ASSERT_NE(io.EncryptMgr().EncryptAlgo(), nullptr);
  EXPECT_EQ(io.EncryptMgr().EncryptAlgo()->GetMode(), 2);
}

TEST(KelpDBCoding, BlobsAndSlotsRoundTrip) {
  struct Case { bool compress, encrypt; };
  // All four combinations of compression and encryption, each in its own fresh folder so no file
  // state carries over between cases.
  for (const Case& c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
    TempFolder dir;
    std::string file = Create(dir, c.compress, c.encrypt, "Gost");
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    // For every combination here the creation password is accepted, and this check must come
    // before any coding.
    ASSERT_TRUE(io.CheckPassword("secret"));
    ASSERT_TRUE(io.CreateTable("T", {{"N", ftInteger, 0, 0}, {"M", ftMemo, 0, 0}}));
    TKelpTableIO t(io);
    t.SetTableName("T");
    t.Open();

    std::string memo(5000, 'm');
    TMemoryStream plain, coded;
    testing::LoadBytes(plain, memo);
    io.EncodeStream(plain, coded, c.encrypt, c.compress);
    EXPECT_EQ(BytesOf(coded) == memo, !c.compress && !c.encrypt);
    int32_t value = 123456;
    testing::Row row(t);
    row.Set<int32_t>(0, value);
    row.SetBlob(1, memo);
    t.AppendRecord(row.Buffers(), false);
    // IndexList(0)[0] gives the file offset of the record just appended; the integer is read from
    // there and the blob from 4 bytes further.
    const int32_t at = t.IndexList(0)[0].RecordOffset;

    TMemoryStream back;
    // With IsBlob set, the blob is read from at + 4 and decoded with the same flags used when it
    // was written.
    io.ReadBlobData(back, at + 4, {.IsBlob = true, .Encrypt = c.encrypt, .Compress = c.compress});
    EXPECT_EQ(BytesOf(back), memo);
    // Reading the 4-byte integer back needs only the encryption flag, so fixed fields in the
    // record are not compressed.
    io.ReadBlobData(back, at, {.Size = 4, .Encrypt = c.encrypt});
    EXPECT_EQ(int32_t(GetLE32(back.Memory())), value);
    // Coding in place gives the same bytes.
    TMemoryStream same;
    testing::LoadBytes(same, memo);
    io.EncodeStream(same, same, c.encrypt, c.compress);
    EXPECT_EQ(BytesOf(same), BytesOf(coded));
    // Decoding in place restores the original, closing the round trip on a single stream.
    io.DecodeStream(same, same, c.encrypt, c.compress);
    EXPECT_EQ(BytesOf(same), memo);
  }
}

TEST(KelpDBCoding, ProgressReachesTheDatabase) {
  TempFolder dir;
  std::string file = Create(dir, true, true);
  // Host overrides that store every percentage reported, so the test can check the first value and
  // whether 100 is reached.
  struct Recorder : TKelpDBFileIOHost {
    std::vector<int> compress, uncompress, encrypt, decrypt;
    void CompressProgress(int p) override { compress.push_back(p); }
    void UncompressProgress(int p) override { uncompress.push_back(p); }
    void EncryptProgress(int p) override { encrypt.push_back(p); }
    void DecryptProgress(int p) override { decrypt.push_back(p); }
  } host;
  TKelpDBFileIO io(&host);
  io.Open(file, mtDisk, false);
  ASSERT_TRUE(io.CheckPassword("secret"));
  TMemoryStream data, coded;
  testing::LoadBytes(data, std::string(10000, 'p'));
  io.EncodeStream(data, coded, true, true);
  io.DecodeStream(coded, data, true, true);
  EXPECT_EQ(testing::BytesOf(data), std::string(10000, 'p'));
  // Encryption and decryption must each start at 0 and reach 100; for compression only that some
  // progress was reported is checked.
  for (auto* seen : {&host.encrypt, &host.decrypt}) {
    ASSERT_FALSE(seen->empty());
    EXPECT_EQ(seen->front(), 0);
    EXPECT_NE(std::find(seen->begin(), seen->end(), 100), seen->end());
  }
  EXPECT_FALSE(host.compress.empty());
  EXPECT_FALSE(host.uncompress.empty());
}

TEST(KelpDBCoding, ForgedCompressedSizeIsRefused) {
  TempFolder dir;
  std::string file = Create(dir, true, false);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  TMemoryStream forged, out;
  std::string bytes(4, '\0');
  // The first 4 bytes are read as the little-endian uncompressed size; a claim of 0x7FFFFFF0 with
  // only 16 bytes behind it makes decoding report the file as invalid.
  PutLE32(bytes.data(), 0x7FFFFFF0u);
  bytes += std::string(16, 'z');
  testing::LoadBytes(forged, bytes);
  EXPECT_EQ(ErrorOf([&] { io.DecodeStream(forged, out, false, true); }),
            "Database file '" + file + "' is a invalid KelpDB");
}

}  // namespace
}  // namespace quillo
