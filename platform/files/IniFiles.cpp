/*
 * Reads and writes settings files through IniDocument. Each read loads the file afresh with
 * LoadForReading and queries the document. Each write first checks the names and values, then runs
 * one edit inside Modify. Modify follows symbolic links, reads the file, edits the document and
 * replaces the file atomically, but only when the bytes change. AsGbk hands the document GBK in
 * every case, converting files it judges to be UTF-8, and nothing is kept between calls.
 */
#include "platform/files/IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/files/AtomicFileWrite.h"
#include "platform/files/IniDocument.h"
#include "platform/text/IntegerText.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Walks the text one character at a time: the lead byte gives the length, 1 to 4, and each
// following byte must be a continuation byte. Leads C0, C1 and those above F4 are refused. For
// example "\xC3\xA9" passes as one two-byte character, while a lone "\xC3" at the end fails
// because i + n runs past the size.
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool IsGbk(std::string_view s) { return GbkToUtf8(s).find("\xEF\xBF\xBD") == std::string::npos; }

// The file's bytes as GBK, and whether every character came across.
struct GbkBytes {
  std::string bytes;
  bool whole = true;
};

GbkBytes AsGbk(std::string_view bytes) {
  const bool marked = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  // An unmarked file is used as it stands when it is not valid UTF-8 or is valid GBK as well. So a
  // plain ASCII file, which passes both tests, is never converted; only marked files and UTF-8
  // that is not GBK are.
  if (!marked && (!IsUtf8(bytes) || IsGbk(bytes))) return {std::string(bytes), true};
  GbkBytes out{Utf8ToGbk(bytes), true};
  // Converting the GBK result back must give exactly the UTF-8 text, so any character lost on the
  // way shows up as a difference.
  out.whole = GbkToUtf8(out.bytes) == bytes;
  return out;
}

// Unreadable files read as empty, as the platform's reads fall back to defaults.
IniDocument LoadForReading(const std::string& fileName) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) return IniDocument{};
  return IniDocument::FromBytes(AsGbk(bytes).bytes);
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& why,
                       EIniFileException::TReason reason = EIniFileException::TReason::Unwritable,
                       std::string ident = {}) {
  // The message names the file as the caller gave it, not the link target; ident is carried so a
  // NotStorable failure tells which key it was.
  throw EIniFileException("Unable to write to " + fileName + (why.empty() ? "" : ": " + why), reason,
                          std::move(ident));
}

// The file a symbolic link leads to (through every link on the way), so
// writes replace the target and the link stays.
std::string WrittenPath(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path path = fileName;
  // At most 40 links are followed, so a loop of links ends. A relative target is taken against the
  // link's own folder, and a link that cannot be read keeps the path reached so far.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.string();
}

// Reads, edits and replaces the file. A file that exists but cannot be read
// is never overwritten, so its other settings are not lost.
void Modify(const std::string& fileName, bool ownerOnly,
            const std::function<void(IniDocument&)>& edit) {
  const std::string path = WrittenPath(fileName);
  std::string bytes;
  bool missing = false;
  // A missing file reads as empty and is created by the write; any other read failure stops before
  // the edit, with the system's error text.
  if (!ReadWholeFile(path, bytes, &missing) && !missing) Fail(fileName, std::strerror(errno));
  const GbkBytes gbk = AsGbk(bytes);
  IniDocument doc = IniDocument::FromBytes(gbk.bytes);
  edit(doc);
  std::string updated = doc.ToBytes();
  if (updated == bytes) return;  // nothing changed: leave the file (or its absence) alone
  if (!missing && ::access(path.c_str(), W_OK) != 0)
    Fail(fileName, "the file is read-only", EIniFileException::TReason::ReadOnlyFile);
  // A UTF-8 file with characters GBK cannot hold would lose them.
  if (!gbk.whole) Fail(fileName, "the file has characters GBK cannot hold");
  if (!WriteFileAtomically(path, updated, ownerOnly ? 0600 : 0666)) Fail(fileName, std::strerror(errno));
}

// The key is checked as a key and also reported as the ident, so a NotStorable failure names the
// key even when only the section cannot be stored.
void CheckNames(const std::string& fileName, std::string_view section, std::string_view ident) {
  const auto notStorable = EIniFileException::TReason::NotStorable;
  if (std::string why = IniDocument::WhyNotSection(section); !why.empty())
    Fail(fileName, why, notStorable, std::string(ident));
  if (std::string why = IniDocument::WhyNotKey(ident); !why.empty()) Fail(fileName, why, notStorable, std::string(ident));
}

void CheckValue(const std::string& fileName, std::string_view ident, std::string_view value) {
  if (std::string why = IniDocument::WhyNotValue(value); !why.empty())
    Fail(fileName, why, EIniFileException::TReason::NotStorable, std::string(ident));
}

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
  auto value = LoadForReading(fileName_).Find(section, ident);
  return value ? *value : std::string(defaultValue);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                   std::int32_t defaultValue) const {
  auto value = LoadForReading(fileName_).Find(section, ident);
  return value ? StrToIntDef(*value, defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
  // The bool default travels through ReadInteger as 1 or 0, so a missing key or a non-number gives
  // that default back.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  CheckNames(fileName_, section, ident);
  CheckValue(fileName_, ident, value);
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.Set(section, ident, value); });
}

void TIniFile::WriteStrings(const std::vector<TIniEntry>& entries) {
  // Every entry is checked before the single Modify, so a bad last entry leaves the file
  // untouched; inside the edit the entries are set in the order given.
  for (const TIniEntry& e : entries) {
    CheckNames(fileName_, e.Section, e.Ident);
    CheckValue(fileName_, e.Ident, e.Value);
  }
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) {
    for (const TIniEntry& e : entries) doc.Set(e.Section, e.Ident, e.Value);
  });
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSections() const {
  return LoadForReading(fileName_).SectionNames();
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  return LoadForReading(fileName_).KeyNames(section);
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  // Joined with a bare "=" from the trimmed name and value, not the line's original bytes.
  for (const auto& [key, value] : LoadForReading(fileName_).KeyValues(section)) lines.push_back(key + "=" + value);
  return lines;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return LoadForReading(fileName_).HasSection(section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  return LoadForReading(fileName_).Find(section, ident).has_value();
}

void TIniFile::EraseSection(std::string_view section) {
  // When the section is absent the document is unchanged, so for a GBK file Modify finds the same
  // bytes and writes nothing; DeleteKey behaves the same way.
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.EraseSection(section); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.DeleteKey(section, ident); });
}

}  // namespace quillo
