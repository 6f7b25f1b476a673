#pragma once
// An initialisation file held in memory the way the platform reads it:
// "[section]" headers and "key=value" lines, section and key names compared
// without case, names and values trimmed, the first of duplicate sections or
// keys wins. Every line keeps its original bytes and line ending, so a change
// to one key leaves every other line, comment and blank exactly as it was.
// The API speaks UTF-8; the bytes (FromBytes/ToBytes) are GBK.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo {

class IniDocument {
 public:
  static IniDocument FromBytes(std::string_view gbk);
  std::string ToBytes() const;

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // Each key of the section once (its first line), with that line's value.
  std::vector<std::pair<std::string, std::string>> KeyValues(std::string_view section) const;
  bool HasSection(std::string_view section) const;

  // New keys go after the last non-blank line of their section; a new
  // section goes at the end of the file. Names and values must be storable
  // (see CheckStorable); the caller checks first.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // Empty when the text can be written as a section name, key or value;
  // otherwise why not (a line break, a name that would read back as another
  // line kind, or a character GBK cannot hold).
  static std::string WhyNotSection(std::string_view section);
  static std::string WhyNotKey(std::string_view key);
  static std::string WhyNotValue(std::string_view value);

 private:
  enum class Kind { Blank, Comment, Section, Key, Other };
  struct Line {
    std::string bytes;  // GBK, without the line ending
    std::string eol;    // "\r\n", "\n" or "" for a last line without one
    Kind kind = Kind::Other;
    std::string name;   // section or key name, UTF-8, trimmed
    std::string value;  // key value, UTF-8, trimmed, outer quotes removed
  };

  static Line Parse(std::string bytes, std::string eol);
  // Index of the first header of the section, or npos; end is set to the
  // index after its last line (the next header or the end of the file).
  std::size_t FindSection(std::string_view section, std::size_t* end) const;
  std::size_t FindKey(std::size_t begin, std::size_t end, std::string_view key) const;
  void InsertLine(std::size_t at, const std::string& utf8Text);

  std::vector<Line> lines_;
};

}  // namespace quillo
