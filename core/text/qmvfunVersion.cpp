// The version resource of a Windows executable, read from the file itself:
// the PE headers lead to the resource directory, its RT_VERSION entry to the
// VS_VERSIONINFO block, and that block's tree to one string. The file comes
// from outside (an updater someone put into the program folder), so every
// offset and length is checked against what was read; any fault leaves the
// caller's value as it was.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/qmvfun.h"

namespace quillo {
namespace {

constexpr std::uint64_t kMaxExecutableBytes = 256ull << 20;
constexpr std::uint32_t kRtVersion = 16;
constexpr int kMaxVersionDepth = 8;

// Bounded little-endian reads over the bytes of the file.
class Bytes {
 public:
  explicit Bytes(std::string data) : data_(std::move(data)) {}
  std::size_t Size() const { return data_.size(); }
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::optional<std::uint32_t> U16(std::uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return std::uint32_t(Byte(offset)) | std::uint32_t(Byte(offset + 1)) << 8;
  }
  std::string Slice(std::uint64_t offset, std::uint64_t length) const { return data_.substr(offset, length); }
  std::optional<std::uint32_t> U32(std::uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return std::uint32_t(Byte(offset)) | std::uint32_t(Byte(offset + 1)) << 8 |
           std::uint32_t(Byte(offset + 2)) << 16 | std::uint32_t(Byte(offset + 3)) << 24;
  }

 private:
  unsigned char Byte(std::uint64_t offset) const { return static_cast<unsigned char>(data_[offset]); }
  std::string data_;
};

std::optional<Bytes> ReadWholeFile(std::string_view fileName) {
  std::ifstream in{std::string(fileName), std::ios::binary | std::ios::ate};
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size <= 0 || std::uint64_t(size) > kMaxExecutableBytes) return std::nullopt;
  std::string data(std::size_t(size), '\0');
  in.seekg(0);
  if (!in.read(data.data(), size)) return std::nullopt;
  return Bytes(std::move(data));
}

struct Section {
  std::uint32_t virtualAddress, rawSize, rawOffset;
};

// The file offset of an address of the loaded image, with length bytes behind it.
std::optional<std::uint64_t> FileOffsetOf(const std::vector<Section>& sections, const Bytes& file,
                                          std::uint32_t rva, std::uint32_t length) {
  for (const Section& s : sections) {
    if (rva < s.virtualAddress) continue;
    const std::uint64_t inSection = rva - s.virtualAddress;
    if (inSection + length > s.rawSize) continue;
    const std::uint64_t offset = std::uint64_t(s.rawOffset) + inSection;
    if (file.Has(offset, length)) return offset;
  }
  return std::nullopt;
}

// The first entry of a resource directory at dirOffset (within the resource
// section starting at base); wantedId picks an ID entry, nullopt the first.
std::optional<std::uint32_t> ResourceEntry(const Bytes& file, std::uint64_t base, std::uint64_t dirOffset,
                                           std::optional<std::uint32_t> wantedId) {
  const auto named = file.U16(base + dirOffset + 12), ids = file.U16(base + dirOffset + 14);
  if (!named || !ids) return std::nullopt;
  for (std::uint32_t i = 0; i < *named + *ids; ++i) {
    const std::uint64_t entry = base + dirOffset + 16 + 8ull * i;
    const auto name = file.U32(entry), target = file.U32(entry + 4);
    if (!name || !target) return std::nullopt;
    if (!wantedId || (!(*name & 0x80000000u) && *name == *wantedId)) return *target;
  }
  return std::nullopt;
}

// The bytes of the RT_VERSION resource (its first name, its first language).
std::optional<std::string> VersionResource(const Bytes& file) {
  if (!file.Has(0, 64) || file.U16(0) != 0x5A4Du) return std::nullopt;  // "MZ"
  const std::uint64_t pe = *file.U32(0x3C);
  if (file.U32(pe) != 0x00004550u) return std::nullopt;  // "PE\0\0"
  const auto sectionCount = file.U16(pe + 6), optionalSize = file.U16(pe + 20);
  if (!sectionCount || !optionalSize) return std::nullopt;
  const std::uint64_t optional = pe + 24;
  const auto magic = file.U16(optional);
  if (!magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  const std::uint64_t dirs = optional + (*magic == 0x10B ? 96 : 112);
  const auto dirCount = file.U32(dirs - 4);
  if (!dirCount || *dirCount < 3 || dirs + 8 * 3 > optional + *optionalSize) return std::nullopt;
  const auto resourceRva = file.U32(dirs + 16), resourceSize = file.U32(dirs + 20);
  if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize < 16) return std::nullopt;

  std::vector<Section> sections;
  for (std::uint32_t i = 0; i < *sectionCount; ++i) {
    const std::uint64_t header = optional + *optionalSize + 40ull * i;
    const auto va = file.U32(header + 12), rawSize = file.U32(header + 16), rawOffset = file.U32(header + 20);
    if (!va || !rawSize || !rawOffset) return std::nullopt;
    sections.push_back({*va, *rawSize, *rawOffset});
  }
  const auto base = FileOffsetOf(sections, file, *resourceRva, 16);
  if (!base) return std::nullopt;

  // Type, then name, then language: two sub-directories and a data entry.
  std::uint64_t dir = 0;
  for (int level = 0; level < 2; ++level) {
    const auto target = ResourceEntry(file, *base, dir, level == 0 ? std::optional(kRtVersion) : std::nullopt);
    if (!target || !(*target & 0x80000000u)) return std::nullopt;
    dir = *target & 0x7FFFFFFFu;
  }
  const auto leaf = ResourceEntry(file, *base, dir, std::nullopt);
  if (!leaf || (*leaf & 0x80000000u)) return std::nullopt;
  const auto dataRva = file.U32(*base + *leaf), dataSize = file.U32(*base + *leaf + 4);
  if (!dataRva || !dataSize) return std::nullopt;
  const auto data = FileOffsetOf(sections, file, *dataRva, *dataSize);
  if (!data) return std::nullopt;
  return file.Slice(*data, *dataSize);
}

// UTF-16LE code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const std::u16string& units) {
  std::string out;
  auto put = [&out](char32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      put(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
  }
  return out;
}

// One block of the VS_VERSIONINFO tree: its key, where its value starts and
// how long it is, where its children lie. Lengths count bytes except a text
// value's, which counts UTF-16 units.
struct Block {
  std::u16string key;
  std::uint64_t value = 0, valueLength = 0, children = 0, end = 0;
  std::uint32_t declaredLength = 0;  // wValueLength as stored
  bool text = false;
};

std::uint64_t Align4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t(3); }

std::optional<Block> ReadBlock(const Bytes& res, std::uint64_t offset, std::uint64_t limit) {
  const auto length = res.U16(offset), valueLength = res.U16(offset + 2), type = res.U16(offset + 4);
  if (!length || !valueLength || !type || *length < 6 || offset + *length > limit) return std::nullopt;
  Block b;
  b.end = offset + *length;
  std::uint64_t p = offset + 6;
  for (;; p += 2) {
    const auto unit = p + 2 <= b.end ? res.U16(p) : std::nullopt;
    if (!unit) return std::nullopt;
    if (*unit == 0) break;
    b.key += char16_t(*unit);
  }
  b.text = *type == 1;
  b.declaredLength = *valueLength;
  b.value = Align4(p + 2);
  b.valueLength = b.text ? 2ull * *valueLength : *valueLength;
  if (b.value > b.end || b.valueLength > b.end - b.value) {
    // A text value whose declared length overshoots the block is cut at its end.
    if (!b.text || b.value > b.end) return std::nullopt;
    b.valueLength = b.end - b.value;
  }
  b.children = Align4(b.value + b.valueLength);
  return b;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
bool SameKey(const std::u16string& a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The block reached by the path's keys (compared without Latin case), as the
// system's version query walks it.
std::optional<Block> Query(const Bytes& res, const std::vector<std::u16string>& path) {
  auto block = ReadBlock(res, 0, res.Size());
  if (!block || block->key != u"VS_VERSION_INFO") return std::nullopt;
  if (path.size() > kMaxVersionDepth) return std::nullopt;
  for (const std::u16string& key : path) {
    std::optional<Block> found;
    for (std::uint64_t p = block->children; p < block->end;) {
      const auto child = ReadBlock(res, p, block->end);
      if (!child) break;
      if (SameKey(child->key, key)) {
        found = child;
        break;
      }
      p = Align4(child->end);
    }
    if (!found) return std::nullopt;
    block = found;
  }
  return block;
}

std::u16string Utf16Of(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

void GetFileVersionValue(std::string_view fileName, std::string_view valueName, std::string& value) {
  const auto file = ReadWholeFile(fileName);
  if (!file) return;
  const auto resource = VersionResource(*file);
  if (!resource) return;
  const Bytes res(*resource);
  if (!Query(res, {})) return;
  value.clear();

  const auto translation = Query(res, {u"VarFileInfo", u"Translation"});
  if (!translation || translation->valueLength < 4) return;
  const std::uint32_t language = *res.U16(translation->value), codePage = *res.U16(translation->value + 2);
  static const char kHex[] = "0123456789ABCDEF";
  std::string table;
  for (std::uint32_t v : {language, codePage})
    for (int shift = 12; shift >= 0; shift -= 4) table += kHex[(v >> shift) & 0xF];

  // Value names are ASCII ("ProductVersion", "FileVersion", ...).
  const auto text = Query(res, {u"StringFileInfo", Utf16Of(table), Utf16Of(valueName)});
  if (!text) return;
  // A string's length counts UTF-16 units even where a resource compiler
  // marked it binary (wType 0): read that many units, within the block.
  const std::uint64_t textEnd = std::min<std::uint64_t>(text->end, text->value + 2ull * text->declaredLength);
  std::u16string units;
  for (std::uint64_t p = text->value; p + 2 <= textEnd; p += 2) {
    const std::uint32_t unit = *res.U16(p);
    if (unit == 0) break;
    units += char16_t(unit);
  }
  value = Utf8Of(units);
}

}  // namespace quillo
