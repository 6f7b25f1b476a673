#pragma once
// The program's settings files ("QuilloSet.ini", "KDDHSET.ini", ...): GBK
// text with CRLF lines on disk, UTF-8 through this API. Like the platform's
// initialisation-file class, every call opens the file, and every write
// replaces it at once (temporary file, flush, rename), so a crash never
// leaves a torn file and other readers see each write immediately. A missing
// file, section or key reads as the default.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// A write that could not be made: the folder is read-only or missing, or the
// text cannot be stored (a line break, a character GBK cannot hold).
class EIniFileException : public std::runtime_error {
 public:
  explicit EIniFileException(const std::string& message) : std::runtime_error(message) {}
};

// One value of a batch write.
struct TIniEntry {
  std::string Section;
  std::string Ident;
  std::string Value;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }

  // A file that a write of this object creates is readable and writable by
  // its owner only (for files holding account values). An existing file
  // keeps its permissions.
  void SetOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }

  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue) const;
  // The platform's integer reading ("0x" hexadecimal included); a value that
  // is not a number reads as the default.
  std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                           std::int32_t defaultValue) const;
  // True for any non-zero integer.
  bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view ident, bool value);  // "1" / "0"
  // All values in one replacement of the file: every one is written or,
  // when one cannot be stored, none.
  void WriteStrings(const std::vector<TIniEntry>& entries);

  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names
  std::vector<std::string> ReadSectionValues(std::string_view section) const;  // "key=value"
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view ident);

  // Writes are never held back, so there is nothing to flush.
  void UpdateFile() {}

 private:
  std::string fileName_;
  bool ownerOnly_ = false;
};

}  // namespace quillo
