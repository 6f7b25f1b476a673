// The engine writes the same bytes as the build that made the reference:
// the digests below are of files written by the engine before it was split
// into its libraries, for the operations of ReferenceOperations.h with the
// same filler. A change of the file format must change them on purpose.
// (Compressed data depends on zlib's output at level 1, which has not changed
// across its versions.)
#include <gtest/gtest.h>

#include <filesystem>

#include "dbengine/coding/Hash_RipeMD.h"
#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/support/ReferenceOperations.h"
#include "support/TempFolder.h"

namespace quillo::testing {
namespace {

// RIPEMD-160 in the engine's text form; from, count: bytes left out (set to 0).
std::string Digest(std::string bytes, std::size_t from = 0, std::size_t count = 0) {
  for (std::size_t k = from; k < from + count && k < bytes.size(); ++k) bytes[k] = 0;
  return THash::CalcBuffer(&NewHash<THash_RipeMD160>, nullptr, bytes.data(), int(bytes.size()));
}

TEST(ReferenceBytes, FilesAreByteForByteTheReference) {
  TempFolder dir;
  const std::string plain = dir / "plain.kdb", coded = dir / "coded.kdb";
  WriteReferenceDatabase(plain, "", [](const std::string& f) {
    TKelpDBFileIO io;
    ASSERT_TRUE(io.CreateDatabase(f, {}));
  });
  WriteReferenceDatabase(coded, "参考", [](const std::string& f) {
    TKelpDBFileIO io;
    ASSERT_TRUE(io.CreateDatabase(
        f, {.CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = "参考", .CRC32 = true}));
  });
  EXPECT_EQ(Digest(ReadFile(plain)), "jC26b9I0VOrm0eTQ7Ywd4XTBL44=");
  EXPECT_EQ(Digest(ReadFile(coded)), "8yl26rzFcKzra5pNWYaLb9LACs=");

  // A compacted file draws a filler of its own: it is left out.
  const std::string compacted = dir / "compacted.kdb";
  std::filesystem::copy_file(coded, compacted);
  TKelpDBFileIO io;
  io.Open(compacted, mtDisk, false);
  ASSERT_TRUE(io.CheckPassword("参考"));
  CompactDatabase(io, "参考");
  io.Close();
  EXPECT_EQ(Digest(ReadFile(compacted), kelpdb::kOptionsOffset + kelpdb::kOptFillerRel, kelpdb::kFillerSize),
            "tqkqJW05IKcXV0DuLMtPk01Lwtw=");
}

}  // namespace
}  // namespace quillo::testing
