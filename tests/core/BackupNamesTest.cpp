/*
 * Tests the helpers the pack reader builds on. EntryDestination turns a stored GBK name into a
 * UTF-8 path below a target folder: it keeps only the file part unless full paths are asked for,
 * which drop the drive and keep the folders. It refuses a file part that is empty, "." or "..",
 * any such folder part under full paths, and rooted or drive names when the folder is empty.
 * NextDiskDigits accepts exactly three digits after an upper-case "NEXT:DISK", while
 * IsNextDiskMarker only tests the prefix.
 */
#include <gtest/gtest.h>

#include "core/pack/backupDosTime.h"
#include "core/pack/backupNames.h"
#include "platform/text/TextLines.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

TEST(BackupNames, EntryDestination) {
  // An empty optional marks a name that EntryDestination refuses.
  const std::optional<std::string> refused;
  struct Case {
    std::string name;  // UTF-8, stored as GBK
    std::string folder;
    bool fullPath;
    std::optional<std::string> expected;
  } cases[] = {
      {"a@STO.rmf", "/t/", false, "/t/a@STO.rmf"},
      {"C:\\模板\\顺丰@顺丰.rmf", "/t/", false, "/t/顺丰@顺丰.rmf"},
      {"x/y:z.rmf", "/t/", false, "/t/z.rmf"},
      {"..\\..\\etc\\passwd", "/t/", false, "/t/passwd"},
      {"dir\\", "/t/", false, refused},
      {"dir\\..", "/t/", false, refused},
      {"..", "/t/", false, refused},
      {"", "/t/", false, refused},
      {"C:\\dir\\sub\\a.rmf", "/t/", true, "/t/dir/sub/a.rmf"},
      {"C:\\..\\a.rmf", "/t/", true, refused},
      {"C:\\dir\\\\a.rmf", "/t/", true, refused},
      {"C:\\dir\\.\\a.rmf", "/t/", true, refused},
      {"C:", "/t/", true, refused},
      {"dir\\a.rmf", "", false, "dir/a.rmf"},
      {"\\root.rmf", "", false, refused},
      {"C:\\a.rmf", "", false, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryDestination(Utf8ToGbk(c.name), c.folder, c.fullPath), c.expected);
  }
  // A four-byte name with a NUL inside; a plain literal without the length would stop at the NUL.
  EXPECT_EQ(EntryDestination(std::string("..\0x", 4), "/t/", false), refused);  // NUL inside a part
}

TEST(BackupNames, GbkTrailByteIsNoSeparator) {
  // "\x95\x5C" is one GBK character whose second byte is "\".
  std::string gbk = std::string("a\x95\x5C") + ".rmf";
  std::optional<std::string> dest = EntryDestination(gbk, "/t/", false);
  ASSERT_TRUE(dest);
  // The whole name, converted from GBK, lands in the folder, so the trail byte split nothing.
  EXPECT_EQ(*dest, "/t/" + GbkToUtf8(gbk));
}

TEST(BackupNames, NextDiskMarkers) {
  EXPECT_EQ(NextDiskDigits("NEXT:DISK002"), "002");
  EXPECT_EQ(NextDiskDigits("NEXT:DISK999"), "999");
  for (const char* bad : {"NEXT:DISK", "NEXT:DISK02", "NEXT:DISK0002", "NEXT:DISK/..", "NEXT:DISK 01",
                          "next:disk002"}) {
    EXPECT_EQ(NextDiskDigits(bad), std::nullopt) << bad;
  }
  // The prefix alone makes a marker even where NextDiskDigits refuses the digits.
  EXPECT_TRUE(IsNextDiskMarker("NEXT:DISK/.."));
  EXPECT_FALSE(IsNextDiskMarker("FILE:LIST"));
}

TEST(BackupNames, ChangeFileExtAndSplitLines) {
  EXPECT_EQ(ChangeFileExt("/tmp/pack.bck", ".002"), "/tmp/pack.002");
  EXPECT_EQ(ChangeFileExt("/tmp/pack.002", ".003"), "/tmp/pack.003");
  // A dot in a folder name is not taken as the extension.
  EXPECT_EQ(ChangeFileExt("/tmp.d/pack", ".002"), "/tmp.d/pack.002");
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(BackupDosTime, PackAndUnpack) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 1;
  tm.tm_mday = 29;
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 59;
  int32_t packed = PackDosDateTime(tm);
  // tm_mon counts from 0, so 1 is stored as month 2, and 59 seconds become 29 two-second steps.
  EXPECT_EQ(packed, (44 << 25) | (2 << 21) | (29 << 16) | (23 << 11) | (59 << 5) | 29);
  std::optional<std::tm> back = UnpackDosDateTime(packed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tm_sec, 58);  // two-second steps
  EXPECT_EQ(back->tm_mday, 29);

  tm.tm_year = 1979 - 1900;
  EXPECT_EQ(PackDosDateTime(tm), -1);
  // Each value is an impossible date: all zero, month 13, February 29 of a non-leap year, April
  // 31, hour 24.
  for (int32_t bad : {0, (43 << 25) | (13 << 21) | (1 << 16), (43 << 25) | (2 << 21) | (29 << 16),
                      (44 << 25) | (4 << 21) | (31 << 16), (44 << 25) | (1 << 21) | (1 << 16) | (24 << 11)}) {
    EXPECT_EQ(UnpackDosDateTime(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quillo
