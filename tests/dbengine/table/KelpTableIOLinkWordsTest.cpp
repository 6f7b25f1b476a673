// A modify sets the chain words of the records it moves, and every other byte
// of the index tabs stays as the file holds it, also where the file holds
// something this engine would not have written there.
#include <gtest/gtest.h>

#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

using namespace kelpdb;

// Offset of the first tab chunk of the index on field K of table T.
int64_t IndexKChunk(const std::string& file) {
  const std::string bytes = FileBytes(file);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const int64_t header = GetLE32(b + kDirectoryOffset + kDirOffsetsRel);
  const int32_t indexCount = int32_t(GetLE32(b + header + kHeaderIndexCountRel));
  for (int32_t i = 0; i < indexCount; ++i) {
    const int64_t item = header + kHeaderIndexItemsRel + int64_t(i) * kIndexItemSize;
    if (GetLE32(b + item + kIndexFieldNosRel) == 1) return GetLE32(b + item + kIndexTabOffsetRel);
  }
  ADD_FAILURE() << "no index on K";
  return 0;
}

void PatchWord(const std::string& file, int64_t at, uint32_t value) {
  std::string bytes = FileBytes(file);
  PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(KelpTableIOLinkWords, AModifyKeepsTheBytesBetweenTheWordsItSets) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  // Moving k03 (record 3) to the end of K's order sets the next words of
  // records 2, 3 and 9, all in one chunk; record 6's item lies between them.
  // Its record-number word is made odd: nothing reads it, nothing may
  // change it.
  const int64_t recordWord6 = IndexKChunk(file) + kChunkItemsRel + 6 * kIndexTabItemSize;
  PatchWord(file, recordWord6, 0x77777777u);
  for (int round = 0; round < 2; ++round) {
    SafetyTable t(file);
    t.Modify(4, round == 0 ? "k99" : "a00", 100);
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + recordWord6), 0x77777777u) << round;
    EXPECT_EQ(WalkChains(file), "") << round;
  }
  SafetyTable t(file);
  EXPECT_EQ(t.Records().at(4), "a00");
}

}  // namespace
}  // namespace quillo::testing
