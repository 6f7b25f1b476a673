// The version string of a Windows executable, read from a PE file the test
// builds byte by byte: the string found, and every kind of file that has no
// readable resource leaving the caller's value alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/qmvfun.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using testing::TempFolder;
using testing::WriteFile;

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = char(v & 0xFF), s[at + 1] = char(v >> 8 & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
void Pad4(std::string& s) {
  while (s.size() % 4) s += '\0';
}
std::string Utf16z(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += char(c & 0xFF), out += char(c >> 8);
  return out + std::string(2, '\0');
}

// One VS_VERSIONINFO block: header, key, value, children, each 4-aligned.
std::string VersionBlock(const std::u16string& key, bool text, const std::string& value, std::uint32_t valueLength,
                         const std::vector<std::string>& children) {
  std::string b(6, '\0');
  b += Utf16z(key);
  Pad4(b);
  b += value;
  Pad4(b);
  for (const std::string& c : children) {
    b += c;
    Pad4(b);
  }
  Put16(b, 0, std::uint32_t(b.size()));
  Put16(b, 2, valueLength);
  Put16(b, 4, text ? 1 : 0);
  return b;
}
std::string TextBlock(const std::u16string& key, const std::u16string& value) {
  return VersionBlock(key, true, Utf16z(value), std::uint32_t(value.size() + 1), {});
}

struct PeLayout {
  std::string bytes;
  std::size_t resource = 0, dataEntry = 0, version = 0;  // file offsets
};

// A 32-bit PE file with one ".rsrc" section: resource type (16 = version,
// or another), name 1, language 0x0804, then the version data.
PeLayout BuildPe(const std::string& versionData, std::uint32_t resourceType = 16, bool resourceDirectory = true) {
  PeLayout pe;
  std::string& f = pe.bytes;
  f.assign(0x200, '\0');
  f[0] = 'M', f[1] = 'Z';
  Put32(f, 0x3C, 0x80);
  f.replace(0x80, 4, std::string("PE\0\0", 4));
  Put16(f, 0x84, 0x14C);  // i386
  Put16(f, 0x86, 1);      // one section
  Put16(f, 0x94, 224);    // optional header size
  Put16(f, 0x96, 0x102);
  const std::size_t optional = 0x98;
  Put16(f, optional, 0x10B);
  Put32(f, optional + 92, 16);
  const std::uint32_t va = 0x1000;
  const std::size_t raw = 0x200;
  std::string r(0x58, '\0');  // directories and the data entry, then the data
  Put16(r, 14, 1), Put32(r, 16, resourceType), Put32(r, 20, 0x80000000u | 0x18);
  Put16(r, 0x18 + 14, 1), Put32(r, 0x18 + 16, 1), Put32(r, 0x18 + 20, 0x80000000u | 0x30);
  Put16(r, 0x30 + 14, 1), Put32(r, 0x30 + 16, 0x804), Put32(r, 0x30 + 20, 0x48);
  Put32(r, 0x48, va + 0x58), Put32(r, 0x4C, std::uint32_t(versionData.size()));
  r += versionData;
  Pad4(r);
  if (resourceDirectory) Put32(f, optional + 96 + 16, va), Put32(f, optional + 96 + 20, std::uint32_t(r.size()));
  const std::size_t section = optional + 224;
  f.replace(section, 5, ".rsrc");
  Put32(f, section + 8, std::uint32_t(r.size()));
  Put32(f, section + 12, va);
  Put32(f, section + 16, std::uint32_t(r.size()));
  Put32(f, section + 20, raw);
  f += r;
  pe.resource = raw, pe.dataEntry = raw + 0x48, pe.version = raw + 0x58;
  return pe;
}

// ProductVersion 3.2.1.0 in the table "080404b0" (lower case, as resource
// compilers write it), announced by the translation 0x0804 / 0x04B0.
std::string ProductVersionResource(const std::u16string& table = u"080404b0", bool stringsMarkedText = true) {
  std::string fixed(52, '\0');
  Put32(fixed, 0, 0xFEEF04BDu);
  std::string translation;
  Put16(translation, 0, 0x0804), Put16(translation, 2, 0x04B0);
  return VersionBlock(
      u"VS_VERSION_INFO", false, fixed, 52,
      {VersionBlock(u"StringFileInfo", true, "", 0,
                    {VersionBlock(table, true, "", 0,
                                  {TextBlock(u"CompanyName", u"沃岚"),
                                   VersionBlock(u"ProductVersion", stringsMarkedText, Utf16z(u"3.2.1.0"), 8, {})})}),
       VersionBlock(u"VarFileInfo", true, "", 0, {VersionBlock(u"Translation", false, translation, 4, {})})});
}

std::string ValueOf(const std::string& path, const std::string& name = "ProductVersion") {
  std::string value = "kept";
  GetFileVersionValue(path, name, value);
  return value;
}

TEST(FileVersion, ReadsTheStringOfTheAnnouncedTranslation) {
  TempFolder dir;
  WriteFile(dir / "updatetool.exe", BuildPe(ProductVersionResource()).bytes);
  EXPECT_EQ(ValueOf(dir / "updatetool.exe"), "3.2.1.0");
  EXPECT_EQ(ValueOf(dir / "updatetool.exe", "CompanyName"), "沃岚");
  // Some resource compilers mark a string binary (wType 0); its length still
  // counts UTF-16 units, so the whole string is read, not half of it.
  WriteFile(dir / "binary-marked.exe", BuildPe(ProductVersionResource(u"080404b0", false)).bytes);
  EXPECT_EQ(ValueOf(dir / "binary-marked.exe"), "3.2.1.0");
  // A resource without the string asked for, or without the announced table: empty.
  EXPECT_EQ(ValueOf(dir / "updatetool.exe", "FileVersion"), "");
  WriteFile(dir / "other.exe", BuildPe(ProductVersionResource(u"040904b0")).bytes);
  EXPECT_EQ(ValueOf(dir / "other.exe"), "");
}

TEST(FileVersion, FilesWithoutAReadableResourceKeepTheValue) {
  TempFolder dir;
  const PeLayout pe = BuildPe(ProductVersionResource());
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"no resource directory", BuildPe(ProductVersionResource(), 16, false).bytes},
      {"resources but no version", BuildPe(ProductVersionResource(), 3).bytes},
      {"a text file", "ProductVersion 2.3.0.1\r\n"},
      {"empty", ""},
  };
  const std::pair<const char*, std::size_t> cuts[] = {
      {"in the DOS header", 0x30},        {"in the PE signature", 0x82},
      {"in the file header", 0x90},       {"in the optional header", 0x120},
      {"in the section table", 0x190},    {"in the resource directory", pe.resource + 0x10},
      {"in the data entry", pe.dataEntry + 2}, {"in the version data", pe.version + 0x40},
  };
  for (const auto& [what, at] : cuts) cases.push_back({what, pe.bytes.substr(0, at)});
  for (const Case& c : cases) {
    WriteFile(dir / "x.exe", c.bytes);
    EXPECT_EQ(ValueOf(dir / "x.exe"), "kept") << c.what;
  }
  EXPECT_EQ(ValueOf(dir / "missing.exe"), "kept");
}

TEST(FileVersion, NoDamagedByteReadsOutsideTheFile) {
  // Every byte of the file in turn set to 0xFF: the reader answers something
  // or nothing, and never reads past what it has (checked under the sanitizers).
  TempFolder dir;
  const std::string good = BuildPe(ProductVersionResource()).bytes;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = char(0xFF);
    WriteFile(dir / "x.exe", bad);
    (void)ValueOf(dir / "x.exe");
  }
  SUCCEED();
}

}  // namespace
}  // namespace quillo
