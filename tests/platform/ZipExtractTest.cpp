/*
 * Tests ExtractZip against archives that a python3 script builds once for the whole suite into a
 * shared folder. Each hostile archive must throw EZipError and leave the target folder and its
 * parent exactly as they were, even when a valid entry comes first. A good archive must unpack
 * folders, UTF-8 and GBK names and replaced files, with progress ending at the total. Links in the
 * target must not be written through, and a callback returning false must stop the job with
 * nothing partial left. Every test gets a fresh program_ folder whose UPTemp subfolder is the
 * target.
 */
#include "platform/files/ZipExtract.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Archives written by python3's zipfile, some patched afterwards: names
// that climb out, a link, too many entries, a declared 2 GiB entry, a bad
// checksum, and a good archive with folders, a UTF-8 and a GBK name.
constexpr const char* kMakeArchives = R"PY(
import struct, sys, zipfile
out = sys.argv[1]

def one(name, info, data=b"x"):
    with zipfile.ZipFile(f"{out}/{name}", "w", zipfile.ZIP_STORED) as z:
        z.writestr(info if isinstance(info, zipfile.ZipInfo) else zipfile.ZipInfo(info), data)

one("dotdot.zip", "../x")
one("abs.zip", "/abs")
one("drive.zip", "C:\\x")
one("backslash.zip", "a\\..\\..\\x")
link = zipfile.ZipInfo("lnk")
link.create_system = 3
link.external_attr = (0o120777 << 16)
one("link.zip", link, b"/etc")
with zipfile.ZipFile(f"{out}/many.zip", "w", zipfile.ZIP_STORED) as z:
    for i in range(10000):
        z.writestr(f"f{i}", b"")
one("huge.zip", "big", b"0123456789")
data = bytearray(open(f"{out}/huge.zip", "rb").read())
# Local header sizes at 18/22, central directory sizes at 20/24 of its record.
struct.pack_into("<II", data, 18, 10, 0x80000000)
cd = data.index(b"PK\x01\x02")
struct.pack_into("<II", data, cd + 20, 10, 0x80000000)
open(f"{out}/huge.zip", "wb").write(bytes(data))
one("badcrc.zip", "a.txt", b"hello world, checked")
data = bytearray(open(f"{out}/badcrc.zip", "rb").read())
data[data.index(b"hello")] ^= 0x20
open(f"{out}/badcrc.zip", "wb").write(bytes(data))
# A good archive, and a good entry before a bad one.
with zipfile.ZipFile(f"{out}/good.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("dir/", b"")
    z.writestr("dir/sub/a.txt", b"A" * 5000)
    z.writestr("中文/说明.txt", "UTF-8 名".encode())
    class GbkName(zipfile.ZipInfo):
        __slots__ = ()
        def _encodeFilenameFlags(self):
            return "旧名.txt".encode("gbk"), self.flag_bits & ~0x800
    z.writestr(GbkName("placeholder"), b"gbk")
    z.writestr("updatetool.exe", b"\x7fELF new")
with zipfile.ZipFile(f"{out}/goodthenbad.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("first.txt", b"fine")
    z.writestr("../escape.txt", b"bad")
)PY";

class ZipExtract : public ::testing::Test {
 protected:
  // The script runs once per suite and needs python3 on the PATH. A nonzero exit fails the setup.
  static void SetUpTestSuite() {
    archives_ = std::make_unique<testing::TempFolder>();
    const std::string script = *archives_ / "make.py";
    // The temporary ofstream is flushed and closed at the end of this statement, before python3
    // reads the script.
    std::ofstream(script) << kMakeArchives;
    ASSERT_EQ(std::system(("python3 " + script + " " + archives_->str()).c_str()), 0);
  }
  static void TearDownTestSuite() { archives_.reset(); }
  // Names resolve inside the shared archive folder.
  std::string Archive(const std::string& name) const { return *archives_ / name; }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Static and inline, so every test shares one folder. TearDownTestSuite deletes it after the
  // last test.
  static inline std::unique_ptr<testing::TempFolder> archives_;
  testing::TempFolder program_;
  // Declared after program_ so that program_ already exists when this path is built from it.
  fs::path target_ = fs::path(program_.str()) / "UPTemp";
};

TEST_F(ZipExtract, RefusesWhatCouldLeaveTheFolderOrOverrunItAndWritesNothing) {
  // dotdot.zip's "../x" taken against UPTemp lands exactly here, program_/x, so any escape would
  // overwrite the sentinel.
  const std::string sentinel = program_ / "x";
  std::ofstream(sentinel) << "sentinel";
  fs::create_directory(target_);
  // kept.txt must survive every refused archive: a refusal neither writes nor removes anything in
  // the target.
  std::ofstream(target_ / "kept.txt") << "old";
  for (const char* name : {"dotdot.zip", "abs.zip", "drive.zip", "backslash.zip", "link.zip", "many.zip",
                           "huge.zip", "badcrc.zip", "goodthenbad.zip"}) {
    EXPECT_THROW(ExtractZip(Archive(name), target_.string()), EZipError) << name;
    EXPECT_EQ(Read(sentinel), "sentinel") << name;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(program_.str())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"UPTemp", "x"})) << name;  // no staging folder left
    std::vector<std::string> inside;
    for (const auto& e : fs::directory_iterator(target_)) inside.push_back(e.path().filename().string());
    // Only the file placed before the loop may remain.
    EXPECT_EQ(inside, std::vector<std::string>{"kept.txt"}) << name;
  }
}

TEST_F(ZipExtract, UnpacksFoldersAndNamesByteExactReplacingFiles) {
  fs::create_directory(target_);
  // The archive's updatetool.exe must replace this existing file.
  std::ofstream(target_ / "updatetool.exe") << "old";
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  // The callback returns true to let extraction go on.
  ExtractZip(Archive("good.zip"), target_.string(), [&](std::uint64_t done, std::uint64_t total) {
    steps.emplace_back(done, total);
    return true;
  });
  EXPECT_TRUE(fs::is_directory(target_ / "dir"));
  EXPECT_EQ(Read(target_ / "dir/sub/a.txt"), std::string(5000, 'A'));
  EXPECT_EQ(Read(target_ / "中文/说明.txt"), "UTF-8 名");
  // The name stored in GBK, without the UTF-8 flag, is written out as the UTF-8 name 旧名.txt.
  EXPECT_EQ(Read(target_ / "旧名.txt"), "gbk");
  EXPECT_EQ(Read(target_ / "updatetool.exe"), "\x7f" "ELF new");
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().first, steps.back().second);  // progress by unpacked bytes, to the end
}

TEST_F(ZipExtract, FollowsNoLinkInTheTargetAndStopsWhenAsked) {
  testing::TempFolder elsewhere;
  fs::create_directory(target_);
  // "dir" in the target is a link to another folder, and the archive's "dir/" entries would pass
  // through it.
  fs::create_directory_symlink(elsewhere.str(), target_ / "dir");
  EXPECT_THROW(ExtractZip(Archive("good.zip"), target_.string()), EZipError);
  // Refusing is not enough: nothing may have reached the linked folder.
  EXPECT_TRUE(fs::is_empty(elsewhere.str()));
  // Removes only the link, not the folder it points to.
  fs::remove(target_ / "dir");
  // A link where a file goes is replaced, not written through.
  std::ofstream(elsewhere / "victim") << "mine";
  fs::create_symlink(elsewhere / "victim", target_ / "updatetool.exe");
  ExtractZip(Archive("good.zip"), target_.string());
  EXPECT_EQ(Read(elsewhere / "victim"), "mine");
  EXPECT_FALSE(fs::is_symlink(target_ / "updatetool.exe"));

  testing::TempFolder fresh;
  // A callback returning false cancels the job, and the cancellation surfaces as EZipError.
  EXPECT_THROW(ExtractZip(Archive("good.zip"), fresh / "UPTemp", [](std::uint64_t, std::uint64_t) { return false; }),
               EZipError);
  // Files unpacked before the cancellation must not remain.
  EXPECT_FALSE(fs::exists(fresh / "UPTemp/dir/sub/a.txt"));
}

}  // namespace
}  // namespace quillo
