#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dbengine/file/KelpRecordTabDecode.h"
#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

using namespace kelpdb;

struct Decoded {
  bool Ok = false;
  std::vector<TRecordTabItem> Items;
  int32_t Live = 7;  // what the caller had before
};

template <typename Decode>
Decoded DecodeWith(Decode decode, const std::vector<uint8_t>& bytes, int32_t count, int64_t fileSize) {
  Decoded d;
  d.Items.resize(std::size_t(count));
  d.Ok = decode(bytes.data(), count, fileSize, d.Items.data(), d.Live);
  return d;
}

// The wide path takes four items a step and leaves the last few to the plain
// loop: whatever the count, the place of a deleted flag or a bad offset, it
// must give the plain loop's items, live count and answer.
TEST(KelpRecordTabDecode, TheWidePathGivesThePlainLoopsItemsAndAnswers) {
  constexpr int64_t kFile = 50'000'000;
  std::mt19937 random(17);
  struct Bad {
    const char* Name;
    int32_t Offset;
  };
  const std::vector<Bad> bads = {{"sound", 0},
                                 {"before the prologue's end", kPrologueSize - 1},
                                 {"at the file's end", int32_t(kFile)},
                                 {"past the file's end", int32_t(kFile) + 4096},
                                 {"negative", -5}};
  for (int32_t count : {1, 3, 5, 6, 7, 9, 10, 11, 64, 1021, 1024}) {
    for (const Bad& bad : bads) {
      for (int32_t at : {0, 1, 2, 3, count / 2, count - 6, count - 5, count - 2, count - 1}) {
        if (at < 0 || at >= count) continue;
        std::vector<uint8_t> bytes(std::size_t(count) * kRecordTabItemSize);
        for (int32_t k = 0; k < count; ++k) {
          uint8_t* p = bytes.data() + std::size_t(k) * kRecordTabItemSize;
          PutLE32(p, uint32_t(kPrologueSize + int32_t(random() % uint32_t(kFile - kPrologueSize))));
          // Deleted flags are 0 or 1 in files, but any other byte counts as set.
          p[kRecordTabDeletedRel] = (random() % 3 == 0) ? uint8_t(1 + random() % 255) : 0;
        }
        if (bad.Offset != 0) PutLE32(bytes.data() + std::size_t(at) * kRecordTabItemSize, uint32_t(bad.Offset));
        const Decoded plain = DecodeWith(DecodeRecordTabItemsPlain, bytes, count, kFile);
        const Decoded wide = DecodeWith(DecodeRecordTabItems, bytes, count, kFile);
        SCOPED_TRACE(std::string(bad.Name) + ", count " + std::to_string(count) + ", at " + std::to_string(at));
        ASSERT_EQ(plain.Ok, bad.Offset == 0);
        ASSERT_EQ(wide.Ok, plain.Ok);
        if (!plain.Ok) {
          EXPECT_EQ(wide.Live, 7);  // a refused chunk adds nothing
          continue;
        }
        EXPECT_EQ(wide.Live, plain.Live);
        int32_t live = 7;
        for (int32_t k = 0; k < count; ++k) {
          const uint8_t* p = bytes.data() + std::size_t(k) * kRecordTabItemSize;
          ASSERT_EQ(wide.Items[std::size_t(k)].Offset, int32_t(GetLE32(p))) << k;
          ASSERT_EQ(wide.Items[std::size_t(k)].Deleted, p[kRecordTabDeletedRel]) << k;
          live += p[kRecordTabDeletedRel] == 0;
        }
        EXPECT_EQ(plain.Live, live);
      }
    }
  }
}

// Past 2 GB every int32 offset from the prologue's end on lies inside the
// file; below the prologue and negative ones are still refused.
TEST(KelpRecordTabDecode, AFilePastTwoGigabytesHoldsEveryOffset) {
  constexpr int64_t kHuge = (int64_t(1) << 31) + 4096;
  for (auto decode : {DecodeRecordTabItems, DecodeRecordTabItemsPlain}) {
    for (const auto& [offset, ok] : std::vector<std::pair<int32_t, bool>>{
             {INT32_MAX, true}, {kPrologueSize, true}, {kPrologueSize - 1, false}, {INT32_MIN, false}}) {
      std::vector<uint8_t> bytes(8 * kRecordTabItemSize);
      for (int32_t k = 0; k < 8; ++k) PutLE32(bytes.data() + k * kRecordTabItemSize, uint32_t(kPrologueSize + k));
      PutLE32(bytes.data() + 2 * kRecordTabItemSize, uint32_t(offset));
      EXPECT_EQ(DecodeWith(decode, bytes, 8, kHuge).Ok, ok) << offset;
    }
  }
}

}  // namespace
}  // namespace quillo
