/*
 * Turns stored pack entry names into restore paths and recognizes continuation markers.
 * EntryDestination converts the GBK name to UTF-8 and splits it at separators with SplitParts.
 * IsSafePart rejects unsafe parts, and the kept parts are joined under the folder with '/'.
 * NextDiskDigits builds on IsNextDiskMarker, and ChangeFileExt is a separate path helper.
 */
#include "core/pack/backupNames.h"

#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Splitting after the GBK -> UTF-8 step: a GBK trail byte may equal "\",
// a UTF-8 sequence never holds an ASCII byte.
std::vector<std::string> SplitParts(std::string_view name) {
  // Starting with one empty part gives a name without separators exactly one part, and a trailing
  // separator gives an empty last part: "a\b\" splits into "a", "b" and "".
  std::vector<std::string> parts(1);
  for (char c : name) {
    if (IsSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool IsSafePart(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string::npos;
}

std::string_view DropCharacters(std::string_view utf8, int count) {
  std::size_t i = 0;
  for (int n = 0; n < count && i < utf8.size(); ++n) {
    // Steps over one lead byte, then its continuation bytes (10xxxxxx), so count counts
    // characters: "C:\x" with count 3 leaves "x".
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return utf8.substr(i);
}

}  // namespace

bool IsNextDiskMarker(std::string_view rawName) { return rawName.starts_with(kNextDiskPrefix); }

std::optional<std::string> NextDiskDigits(std::string_view rawName) {
  // The prefix must be followed by exactly three characters, as in "NEXT:DISK007"; a longer or
  // shorter name gives none.
  if (!IsNextDiskMarker(rawName) || rawName.size() != kNextDiskPrefix.size() + 3) return std::nullopt;
  std::string_view digits = rawName.substr(kNextDiskPrefix.size());
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::string(digits);
}

std::optional<std::string> EntryDestination(std::string_view gbkName, std::string_view folder,
                                            bool fullPath) {
  std::string name = GbkToUtf8(gbkName);
  if (!folder.empty() && !fullPath) {
    std::vector<std::string> parts = SplitParts(name);
    // Only the last part is checked here, so an empty name or one ending in a separator gives
    // none.
    if (!IsSafePart(parts.back())) return std::nullopt;
    return std::string(folder) + parts.back();
  }
  // A stored full path starts with a drive such as "C:\", which is dropped.
  std::string_view used = folder.empty() ? std::string_view(name) : DropCharacters(name, 3);
  // Without a folder the result begins with the first part, so "a\b" becomes the relative "a/b".
  std::string result(folder);
  bool first = true;
  for (const std::string& part : SplitParts(used)) {
    if (!IsSafePart(part)) return std::nullopt;
    if (!first) result += '/';
    result += part;
    first = false;
  }
  return result;
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // Only '/' counts as a folder separator, so a dot before the last '/' is ignored: "dir.v/file"
  // with ".bak" gives "dir.v/file.bak".
  std::size_t stem = (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
                         ? dot
                         : path.size();
  return std::string(path.substr(0, stem)) + std::string(ext);
}

}  // namespace quillo
