// Randomly damaged packs: the reader ends with a result or its own error,
// never crashes, and never writes outside the target folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "PackWriter.h"
#include "core/pack/backup.h"
#include "platform/text/TextCodec.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using namespace packtest;
using testing::TempFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(BackupDamage, RandomlyDamagedPacksFailCleanly) {
  const std::string pack = WritePack(
      Utf8ToGbk("模板"),
      {{Utf8ToGbk("申通@申通.rmf"), SampleData(3000, 1), 0x56A97000, true},
       {"C:\\d\\b#FHD.rmf", SampleData(700, 2), 0x56A97000, false}},
      true);
  TempFolder dir;
  // Fixed seed, so every run damages the pack the same way and a failing round can be replayed.
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = pack;
    if (round % 3 == 0) {
      // Every third round cuts the pack to a random length below its size, which can be zero
      // bytes; the other rounds overwrite one to four random bytes.
      damaged.resize(random() % damaged.size());
    } else {
      for (int n = 1 + random() % 4; n > 0; --n) damaged[random() % damaged.size()] = static_cast<char>(random());
    }
    WriteFile(dir / "pack.bck", damaged);
    fs::remove_all(dir / "out");

    TBackupFile reader;
    // Odd rounds keep stored folders, so both ways of building destination paths meet damaged
    // names.
    reader.RestoreFullPath = round % 2 == 1;
    try {
      bool ok = reader.RestoreArchive(dir / "pack.bck", dir / "out");
      // A true result must come with error code 0; false and a thrown EBackupError are both
      // allowed ends.
      EXPECT_TRUE(!ok || reader.ErrorCode() == 0);
    } catch (const EBackupError&) {
    }
    EXPECT_FALSE(reader.Busy());
    for (const auto& e : fs::recursive_directory_iterator(dir.str())) {
      std::string rel = fs::relative(e.path(), dir.str()).string();
      EXPECT_TRUE(rel == "pack.bck" || rel == "out" || rel.starts_with("out/")) << rel;
    }

    std::vector<std::string> list;
    std::string title;
    // No expectation here: the call only has to come back without crashing.
    reader.ReadArchiveInfo(dir / "pack.bck", &list, title);
  }
}

}  // namespace
}  // namespace quillo
