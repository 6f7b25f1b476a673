// Hostile and oversized packs against the reader's limits: each case's
// result, what it left in the target folder, and what it cost the process
// (peak memory and time, each against a generous budget).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "PackWriter.h"
#include "core/pack/backup.h"
#include "support/ResourceProbe.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using namespace packtest;
using testing::ResourceProbe;
using testing::TempFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

// One entry of `chunks` compressed chunks of 16384 zero bytes each: about
// 40 bytes in the pack for every 16 KiB it unpacks to.
std::string ZeroBombEntry(const std::string& name, int chunks) {
  const Chunk zeros = Deflated(std::string(TBackupFile::kChunkSize, '\0'));
  return Entry(name, 0x56A97000, Block(std::vector<Chunk>(std::size_t(chunks), zeros)));
}

std::string SmallEntry(const std::string& name) {
  return Entry(name, 0x56A97000, Block(Chunked(SampleData(2000, 7), true)));
}

std::size_t FilesIn(const std::string& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(BackupLimits, HostileAndOversizedPacksStopWithinTheirBudgets) {
  struct Case {
    const char* what;
    std::string pack;
    bool result;
    std::size_t filesLeft;
  };
  std::string manyEntries = Header("", 0);
  for (int i = 0; i < TBackupFile::kMaxEntries + 1; ++i) manyEntries += SmallEntry("t" + std::to_string(i) + "@x.rmf");
  manyEntries += End();
  // 256 MiB of zeros in one entry of a pack of about 700 KB, and the same
  // spread over 64 entries of 4 MiB.
  std::string spread = Header("", 0);
  for (int i = 0; i < 64; ++i) spread += ZeroBombEntry("z" + std::to_string(i) + "@x.rmf", 256);
  spread += End();
  const Case cases[] = {
      {"a good pack", Header("", 0) + SmallEntry("a@b.rmf") + SmallEntry("c#d.rmf") + End(), true, 2},
      {"one entry of 256 MiB", Header("", 0) + ZeroBombEntry("bomb@x.rmf", 16384) + End(), false, 0},
      {"64 entries of 4 MiB", spread, false, 16},
      {"more entries than allowed", manyEntries, false, std::size_t(TBackupFile::kMaxEntries)},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    WriteFile(dir / "pack.bck", c.pack);
    fs::remove_all(dir / "out");
    TBackupFile reader;
    const ResourceProbe probe;
    const bool result = reader.RestoreArchive(dir / "pack.bck", dir / "out");
    const double seconds = probe.Seconds();
    const std::uint64_t peak = probe.PeakGrowthBytes();
    EXPECT_EQ(result, c.result) << c.what;
    if (!c.result) {
      EXPECT_EQ(reader.ErrorCode(), beCannotReadFile) << c.what;
    }
    // What was restored before the limit stays (the caller clears the
    // folder); the entry that ran over it does not.
    EXPECT_EQ(FilesIn(dir / "out"), c.filesLeft) << c.what;
    std::uintmax_t written = 0;
    for (const auto& e : fs::directory_iterator(dir / "out")) written += e.file_size();
    EXPECT_LE(written, std::uintmax_t(TBackupFile::kMaxRestoredBytes)) << c.what;
    EXPECT_LT(peak, std::uint64_t{32} << 20) << c.what << ": peak memory grew by " << peak;
    EXPECT_LT(seconds, 60.0) << c.what;
    std::cout << c.what << ": " << (result ? "restored" : "stopped") << ", " << seconds << " s, peak +"
              << peak / 1024 << " KiB\n";
  }
}

}  // namespace
}  // namespace quillo
