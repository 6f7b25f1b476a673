/*
 * Implements TIniFile over IniDocument. Each read loads and parses the whole file afresh, treating
 * an unreadable file as empty. Each write validates names and values first, then Modify reads,
 * edits and atomically replaces the file. Invalid names or values and write failures raise
 * EIniFileException naming the file and the reason. Integer and boolean accessors go through the
 * string ones, with booleans stored as 1 or 0.
 */
#include "platform/IniFiles.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/AtomicFileWrite.h"
#include "platform/IniDocument.h"
#include "platform/IntegerText.h"

namespace quillo {
namespace {

// Unreadable files read as empty, as the platform's reads fall back to defaults.
IniDocument LoadForReading(const std::string& fileName) {
  std::string bytes;
  // A missing or unreadable file gives an empty document, so every read returns its default.
  if (!ReadWholeFile(fileName, bytes)) return IniDocument{};
  return IniDocument::FromBytes(bytes);
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& why) {
  throw EIniFileException("Unable to write to " + fileName + (why.empty() ? "" : ": " + why));
}

// Reads, edits and replaces the file. A file that exists but cannot be read
// is never overwritten, so its other settings are not lost.
void Modify(const std::string& fileName, bool ownerOnly,
            const std::function<void(IniDocument&)>& edit) {
  std::string bytes;
  bool missing = false;
  // A missing file counts as empty, so the first write creates it. Any other read error stops
  // before the edit.
  if (!ReadWholeFile(fileName, bytes, &missing) && !missing) Fail(fileName, std::strerror(errno));
  IniDocument doc = IniDocument::FromBytes(bytes);
  edit(doc);
  std::string updated = doc.ToBytes();
  // Example: writing a value that is already stored, or erasing a section of a missing file,
  // writes nothing and creates no file.
  if (updated == bytes) return;  // nothing changed: leave the file (or its absence) alone
  // Owner-only files are written with mode 0600, others with 0666.
  if (!WriteFileAtomically(fileName, updated, ownerOnly ? 0600 : 0666)) Fail(fileName, std::strerror(errno));
}

void CheckNames(const std::string& fileName, std::string_view section, std::string_view ident) {
  if (std::string why = IniDocument::WhyNotSection(section); !why.empty()) Fail(fileName, why);
  if (std::string why = IniDocument::WhyNotKey(ident); !why.empty()) Fail(fileName, why);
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
  // A stored "abc" is not a number, so the default comes back.
  return value ? StrToIntDef(*value, defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
  // Read through integers: "2" reads true, "0" false, and a non-number gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  CheckNames(fileName_, section, ident);
  if (std::string why = IniDocument::WhyNotValue(value); !why.empty()) Fail(fileName_, why);
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.Set(section, ident, value); });
}

void TIniFile::WriteStrings(const std::vector<TIniEntry>& entries) {
  // Every entry is checked before the file is touched, so one bad entry writes none. The rest are
  // applied in one replacement of the file.
  for (const TIniEntry& e : entries) {
    CheckNames(fileName_, e.Section, e.Ident);
    if (std::string why = IniDocument::WhyNotValue(e.Value); !why.empty()) Fail(fileName_, why);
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
  // Each key comes back as one "key=value" line, in the document's order.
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
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.EraseSection(section); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  Modify(fileName_, ownerOnly_, [&](IniDocument& doc) { doc.DeleteKey(section, ident); });
}

}  // namespace quillo
