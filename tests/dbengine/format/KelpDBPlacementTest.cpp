#include <gtest/gtest.h>

#include <vector>

#include "dbengine/format/KelpDBPlacement.h"

namespace quillo {
namespace {

using namespace kelpdb;

TEST(KelpDBPlacement, FirstAppendOfAutoIncOnlyTable) {
  // An empty file holding one table header; the record gets number 0.
  const int64_t headerAt = 3821, chunkAt = headerAt + 6693;
  auto plan = PlanAppend(chunkAt, 0, 4, {}, 1);
  EXPECT_TRUE(plan.NewChunks);
  EXPECT_EQ(plan.RecordTabChunk, chunkAt);
  EXPECT_EQ(plan.RecordOffset, chunkAt + 5124);
  ASSERT_EQ(plan.IndexTabChunks.size(), 1u);
  EXPECT_EQ(plan.IndexTabChunks[0], plan.RecordOffset + 4);  // the last chunk of the file
  EXPECT_EQ(plan.FileEnd, chunkAt + 5124 + 4 + 8196);
}

TEST(KelpDBPlacement, ChunksComeEvery1024Records) {
  auto within = PlanAppend(50000, 1023, 12, {}, 2);
  EXPECT_FALSE(within.NewChunks);
  EXPECT_EQ(within.RecordTabChunk, 0);
  EXPECT_EQ(within.RecordOffset, 50000);
  EXPECT_TRUE(within.IndexTabChunks.empty());
  EXPECT_EQ(within.FileEnd, 50012);
  // The 1025th record comes right after a new chunk.
  auto next = PlanAppend(50000, 1024, 12, {}, 2);
  EXPECT_TRUE(next.NewChunks);
  EXPECT_EQ(next.RecordTabChunk, 50000);
  EXPECT_EQ(next.RecordOffset, 50000 + 5124);
  EXPECT_EQ(next.IndexTabChunks, (std::vector<int32_t>{50000 + 5124 + 12, 50000 + 5124 + 12 + 8196}));

  TIntegerAry chunks{20000, 60000};
  EXPECT_EQ(RecordTabItemPos(chunks, 0), 20004);
  EXPECT_EQ(RecordTabItemPos(chunks, 1023), 20004 + 1023 * 5);
  EXPECT_EQ(RecordTabItemPos(chunks, 1024), 60004);
  EXPECT_EQ(IndexTabItemPos(chunks, 1025), 60004 + 8);
}

TEST(KelpDBPlacement, BlobAreasFollowTheRecord) {
  struct Case { int32_t stored, allocated, padding; };
  const std::vector<Case> cases = {{63, 64, 1}, {64, 128, 64}, {0, 64, 64}};
  std::vector<int32_t> sizes;
  for (const Case& c : cases) sizes.push_back(c.stored);
  auto plan = PlanAppend(40000, 3, 20 * 3, sizes, 0);
  ASSERT_EQ(plan.Blobs.size(), cases.size());
  int64_t at = plan.RecordOffset + 60;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(plan.Blobs[i].Offset, at);
    EXPECT_EQ(plan.Blobs[i].StoredSize, cases[i].stored);
    EXPECT_EQ(plan.Blobs[i].AllocSize, cases[i].allocated);
    EXPECT_EQ(BlobAreaPadding(cases[i].stored), cases[i].padding);  // an area written fresh is filled exactly
    at += cases[i].allocated;
  }
  EXPECT_EQ(plan.FileEnd, at);
}

TEST(KelpDBPlacement, ModifiedBlobPlacement) {
  TBlobDescriptor d1{5000, 100, 128, {9, 9, 9, 9, 9, 9, 9, 9}};
  const int64_t end = 20000;
  TBlobPlacer placer(end);
  auto shrunk = placer.Place(d1, 50);
  EXPECT_EQ(shrunk.Offset, d1.Offset);
  EXPECT_EQ(shrunk.AllocSize, 128);
  EXPECT_EQ(shrunk.StoredSize, 50);
  EXPECT_EQ(shrunk.Reserved, d1.Reserved);
  EXPECT_EQ(placer.FileEnd(), end);

  auto moved = placer.Place(d1, 200);
  EXPECT_EQ(moved.Offset, end);
  EXPECT_EQ(moved.AllocSize, 256);
  EXPECT_EQ(placer.FileEnd(), end + 256);

  // An area that ends the file grows in place.
  auto grown = placer.Place(moved, 300);
  EXPECT_EQ(grown.Offset, moved.Offset);
  EXPECT_EQ(grown.AllocSize, 320);
  EXPECT_EQ(placer.FileEnd(), moved.Offset + 320);
  EXPECT_EQ(placer.Growth(), 320);

  // Damaged descriptors get a fresh area: inside the prologue, past the end,
  // or not a whole number of 64-byte units.
  for (TBlobDescriptor damaged : {TBlobDescriptor{100, 10, 640, {}}, TBlobDescriptor{19990, 10, 64, {}},
                                  TBlobDescriptor{5000, 10, 100, {}}}) {
    TBlobPlacer fresh(end);
    auto d = fresh.Place(damaged, 20);
    EXPECT_EQ(d.Offset, end);
    EXPECT_EQ(d.AllocSize, 64);
    EXPECT_EQ(fresh.FileEnd(), end + 64);
  }
}

}  // namespace
}  // namespace quillo
