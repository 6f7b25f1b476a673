// The keys a bulk append keeps out of memory come back per index exactly as
// they went in: in their order, of every length (empty ones and ones whose
// length takes more than one byte), across the file's pieces, with several
// indexes written in turn; a new start holds none of the old keys; the
// file leaves no name behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbengine/table/KelpKeySpill.h"
#include "platform/files/DatabaseError.h"
#include "support/TempFolder.h"

namespace quillo::testing {
namespace {

std::vector<std::string> ReadBack(TKelpKeySpill& spill, std::size_t stream) {
  std::vector<std::string> keys;
  spill.ForEach(stream, [&](std::string_view key) { keys.emplace_back(key); });
  return keys;
}

TEST(KelpKeySpill, GivesEachIndexItsKeysBackInTheirOrder) {
  TempFolder dir;
  TKelpKeySpill spill(dir.str());
  std::mt19937 random(7);
  for (int round = 0; round < 2; ++round) {
    // Enough keys for many pieces in the first round, a few in the second.
    const int count = round == 0 ? 40000 : 50;
    spill.Start(3);
    std::vector<std::vector<std::string>> added(3);
    for (int k = 0; k < count; ++k)
      for (std::size_t s = 0; s < 3; ++s) {
        const std::size_t length = s == 0 ? 0 : s == 1 ? 4 : std::size_t(random() % 300);
        std::string key(length, '\0');
        for (char& c : key) c = char(random());
        spill.Add(s, key);
        added[s].push_back(key);
      }
    for (std::size_t s = 0; s < 3; ++s) {
      int64_t bytes = 0;
      for (const std::string& key : added[s]) bytes += int64_t(key.size());
      EXPECT_EQ(spill.Count(s), count);
      EXPECT_EQ(spill.KeyBytes(s), bytes);
      EXPECT_EQ(ReadBack(spill, s), added[s]) << "index " << s << ", round " << round;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.str()));
}

TEST(KelpKeySpill, AFolderThatTakesNoFileIsSaid) {
  TempFolder dir;
  const std::string missing = dir / "gone";
  try {
    TKelpKeySpill spill(missing);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create a temporary file in \"" + missing + "\""), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace quillo::testing
