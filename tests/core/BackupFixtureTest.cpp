// A pack built by fixtures/make_template_pack.py with Python's zlib, so the
// reader is checked against bytes its own test writer did not make.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/pack/backup.h"
#include "core/pack/backupDosTime.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using testing::TempFolder;
using testing::ReadFile;

// Mirror of content() in make_template_pack.py.
std::string FixtureContent(int seed, std::size_t size) {
  // Forty tag lines come first and the result is then cut to size, so small sizes hold only tag
  // text: with seed 11 each line is 26 or 27 bytes, 1070 in all, and the 1000-byte file is all
  // tags.
  std::string data;
  for (int k = 0; k < 40; ++k) {
    data += "<band id=\"" + std::to_string(k) + "\" seed=\"" + std::to_string(seed) + "\"/>\r\n";
  }
  for (std::size_t k = 0; k < size; ++k) {
    // The byte formula starts again at index 0 after the tags, and the final resize drops its last
    // bytes.
    data += static_cast<char>((k * k * 7 + k * seed + (k >> 5)) & 0xFF);
  }
  data.resize(size);
  return data;
}

// Packs a DOS date-time by hand: years since 1980 from bit 25, month from bit 21, day from 16,
// hour from 11, minute from 5, and seconds halved in the low five bits, so 42 seconds is stored as
// 21.
int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) |
         (second / 2);
}

TEST(BackupFixture, IndependentPackRestoresByteForByte) {
  const std::string pack = std::string(QUILLO_FIXTURES) + "/template_pack.bck";
  TBackupFile reader;
  std::vector<int> disks;
  // Records each disk number the reader asks for; the restore below expects one request, for disk
  // 2.
  reader.OnNeedDisk = [&](TBackupFile&, uint16_t disk, bool&) { disks.push_back(disk); };

  std::vector<std::string> list;
  std::string title;
  reader.ReadArchiveInfo(pack, &list, title);
  EXPECT_EQ(title, "快递单模板包");
  EXPECT_EQ(list, (std::vector<std::string>{"申通@申通快递.rmf", "C:\\模板\\发货单#fhd.rmf",
                                            "韵达@韵达.rmf", "中通@中通.rmf"}));

  TempFolder out;
  ASSERT_TRUE(reader.RestoreArchive(pack, out.str()));
  EXPECT_EQ(disks, std::vector<int>{2});
  EXPECT_EQ(reader.FilesRestored(), 4);

  struct Expected {
    const char* file;
    int seed;
    std::size_t size;
    int32_t dateTime;
  } expected[] = {
      {"申通@申通快递.rmf", 3, 50000, Dos(2024, 3, 9, 8, 15, 42)},
      {"发货单#fhd.rmf", 5, 3000, Dos(2019, 12, 31, 23, 59, 58)},
      {"韵达@韵达.rmf", 7, 40000, Dos(2021, 7, 1, 12, 0, 0)},
      {"中通@中通.rmf", 11, 1000, Dos(2022, 2, 28, 6, 30, 2)},
  };
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out.str())) {
    names.insert(e.path().filename().string());
  }
  // A flat listing with four names shows that the second entry's stored folder was dropped.
  EXPECT_EQ(names.size(), 4u);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(ReadFile((out / e.file)), FixtureContent(e.seed, e.size));
    EXPECT_EQ(FileAgeDos((out / e.file)), e.dateTime);
  }
}

}  // namespace
}  // namespace quillo
