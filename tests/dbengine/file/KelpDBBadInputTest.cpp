/*
 * Checks that damaged copies of a valid sample KelpDB file are refused with a database error. The
 * first test writes one targeted change into a fresh copy of the sample and expects the
 * invalid-file message. The second test applies seeded random byte changes and cuts. It passes
 * only if each copy either reads through ExerciseDatabaseBytes or fails with EDatabaseError. Both
 * tests depend on the exact byte layout that SampleDatabaseBytes produces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "dbengine/support/KelpDBExercise.h"
#include "dbengine/support/KelpDBSampleFiles.h"
#include "dbengine/support/KelpDBTestFiles.h"
#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

using testing::ErrorOf;

// Places in the sample file (table "T" with three records).
constexpr int32_t kHeader = 3821;
// Worked offsets: kFirstChunk = 3821 + 6693 = 10514, kFirstRecord = 10514 + 5124 = 15638 and
// kIndex1 = 3821 + 4181 + 78 = 8080.
constexpr int32_t kFirstChunk = kHeader + 6693;
constexpr int32_t kFirstRecord = kFirstChunk + 5124;
constexpr int32_t kIndex1 = kHeader + 4181 + 78;

// Writes v little-endian at byte offset at. operator[] does no bounds check, so at + 4 must stay
// within b.
void Put32(std::string& b, int64_t at, int32_t v) { PutLE32(&b[size_t(at)], uint32_t(v)); }

TEST(KelpDBBadInput, DamagedFilesAreRefusedAsInvalid) {
  const std::string sample = testing::SampleDatabaseBytes();
  // The undamaged sample has to read cleanly, so that each later refusal comes from the damage
  // alone.
  ASSERT_EQ(ErrorOf([&] { testing::ExerciseDatabaseBytes(sample); }), "");
  const int32_t size = int32_t(sample.size());
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  std::vector<Case> cases = {
      {"table count 257", [](std::string& b) { Put32(b, 2789, 257); }},
      {"negative table count", [](std::string& b) { Put32(b, 2789, -1); }},
      {"header past the end", [&](std::string& b) { Put32(b, 2797, size - 100); }},
      {"header inside the prologue", [](std::string& b) { Put32(b, 2797, 12); }},
      {"cipher mode 9", [](std::string& b) { b[2353] = 9; }},
      {"field count 97", [](std::string& b) { Put32(b, kHeader + 45, 97); }},
      {"negative field count", [](std::string& b) { Put32(b, kHeader + 45, -5); }},
      {"index count 33", [](std::string& b) { Put32(b, kHeader + 4177, 33); }},
      {"index field beyond the fields", [](std::string& b) { Put32(b, kIndex1 + 34, 3); }},
      {"negative index field", [](std::string& b) { Put32(b, kIndex1 + 34, -7); }},
      {"unknown field type", [](std::string& b) { b[kHeader + 49 + 43 + 33] = 24; }},
      {"String size 8193", [](std::string& b) { Put32(b, kHeader + 49 + 43 + 34, 8193); }},
      {"String size 0", [](std::string& b) { Put32(b, kHeader + 49 + 43 + 34, 0); }},
      {"huge record count", [](std::string& b) { Put32(b, kHeader + 37, 1000000000); }},
      {"negative record count", [](std::string& b) { Put32(b, kHeader + 37, -1); }},
      {"first chunk past the end", [&](std::string& b) { Put32(b, kHeader + 33, size - 10); }},
      {"chain shorter than the count", [](std::string& b) { Put32(b, kHeader + 37, 1025); }},
      {"chunk chain loop",
       [](std::string& b) {
         // A count of 2000 makes the reader go past the real chain, and the first chunk's word is
         // set to the chunk's own offset.
         Put32(b, kHeader + 37, 2000);
         Put32(b, kFirstChunk, kFirstChunk);
       }},
      {"record offset past the end", [&](std::string& b) { Put32(b, kFirstChunk + 4, size + 5); }},
      {"index link out of range",
       [&](std::string& b) {
         // The offset is read from the copy being damaged, and 3 is then written 8 bytes past
         // where it points.
         int32_t tab = int32_t(GetLE32(&b[kIndex1 + 66]));
         Put32(b, tab + 4 + 4, 3);
       }},
      {"index head out of range", [](std::string& b) { Put32(b, kIndex1 + 70, 3); }},
      {"index chunk past the end", [&](std::string& b) { Put32(b, kIndex1 + 66, size - 8); }},
      {"blob stored above allocated", [](std::string& b) { Put32(b, kFirstRecord + 15 + 4, 65); }},
      {"negative blob size", [](std::string& b) { Put32(b, kFirstRecord + 15 + 4, -3); }},
      {"blob data past the end", [&](std::string& b) { Put32(b, kFirstRecord + 15, size - 4); }},
  };
  // Each case damages a fresh copy, so that no two damages combine.
  for (const auto& c : cases) {
    std::string bytes = sample;
    c.damage(bytes);
    std::string message = ErrorOf([&] { testing::ExerciseDatabaseBytes(bytes); });
    // Only the common tail of the message is matched, because the text before the quote differs
    // from file to file.
    EXPECT_NE(message.find("' is a invalid KelpDB"), std::string::npos) << c.what << ": " << message;
  }
}

// Random byte changes and cuts of a valid file never crash, hang or read out
// of bounds: the file reads or is refused with a database error.
TEST(KelpDBBadInput, RandomDamageIsHandled) {
  const std::string samples[2] = {testing::SampleDatabaseBytes(), testing::SampleDatabaseBytes(true)};
  ASSERT_EQ(ErrorOf([&] { testing::ExerciseDatabaseBytes(samples[1]); }), "");
  // A fixed seed makes every round repeat identically from run to run.
  std::mt19937 gen(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = samples[round % 2];
    // Damage mostly the structured part after the options block.
    std::uniform_int_distribution<size_t> where(round % 4 == 0 ? 0 : 2780, bytes.size() - 1);
    // Makes 1 to 8 changes per round. In each change, half the time a whole byte is replaced and
    // otherwise a single bit is flipped.
    int flips = 1 + int(gen() % 8);
    for (int k = 0; k < flips; ++k) {
      size_t at = where(gen);
      if (gen() % 2)
        bytes[at] = char(gen());
      else
        bytes[at] ^= char(1u << (gen() % 8));
    }
    // Every seventh round also cuts the file to a random length from 0 up to one byte short of its
    // size.
    if (round % 7 == 0) bytes.resize(gen() % bytes.size());
    // Only EDatabaseError is caught here. Any other exception leaves the test and fails it.
    try {
      testing::ExerciseDatabaseBytes(bytes);
    } catch (const EDatabaseError&) {
    }
  }
}

}  // namespace
}  // namespace quillo
