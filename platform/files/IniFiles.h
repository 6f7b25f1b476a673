#pragma once
// The program's settings files ("QuilloSet.ini", "KDDHSET.ini", ...): GBK
// text with CRLF lines on disk, UTF-8 through this API. A file edited by hand
// on Linux may be UTF-8 (with or without a byte-order mark): one that starts
// with the mark, or is valid UTF-8 and not valid GBK, is read as UTF-8 and
// written back in GBK without the mark. A settings file that is a symbolic
// link is written through it, the new file made beside the target; a
// read-only settings file is never replaced. Like the platform's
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
  enum class TReason {
    Unwritable,    // the folder or file could not be written
    ReadOnlyFile,  // the file is read-only: it is left as it is
    NotStorable,   // a name or value (Ident) cannot be stored
  };
  explicit EIniFileException(const std::string& message, TReason reason = TReason::Unwritable,
                             std::string ident = {})
      : std::runtime_error(message), reason_(reason), ident_(std::move(ident)) {}
  TReason Reason() const { return reason_; }
  const std::string& Ident() const { return ident_; }  // the key a NotStorable value belongs to

 private:
  TReason reason_;
  std::string ident_;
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
