/*
 * Holds an ini file as a list of lines, each with its original GBK bytes, its line ending, and a
 * parsed kind, name and value, so writing it back reproduces every untouched line byte for byte.
 * Lookups compare names trimmed and with ASCII letters folded, and the first matching section and
 * the first matching key inside it win. Edits rebuild only the lines they touch, converting the
 * UTF-8 text to GBK and parsing it again. The WhyNot checks give, as text, the reason a name or
 * value could not round-trip through one line, and return empty when it can.
 */
#include "platform/files/IniDocument.h"

#include <unordered_set>

#include "platform/text/TextBlanks.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Only A to Z change; bytes of non-ASCII characters are all above 0x7F and stay as they are, so
// accented letters of different case do not match.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The form under which SameName holds: trimmed, ASCII letters folded.
std::string NameKey(std::string_view name) {
  name = TrimBlanks(name);
  std::string key(name);
  for (char& c : key) c = FoldAscii(c);
  return key;
}

// Gives the same answer as comparing NameKey results, without building strings: " Main " matches
// "main".
bool SameName(std::string_view a, std::string_view b) {
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// A character that GBK lacks does not come back the same after the round trip, so the test fails.
bool StorableInGbk(std::string_view utf8) { return GbkToUtf8(Utf8ToGbk(utf8)) == utf8; }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniDocument::Line IniDocument::Parse(std::string bytes, std::string eol) {
  Line line;
  line.eol = std::move(eol);
  // Parsing works on the UTF-8 text while the raw bytes are kept, so a line that is never edited
  // is never encoded again.
  const std::string utf8 = GbkToUtf8(bytes);
  line.bytes = std::move(bytes);
  std::string_view text = TrimBlanks(utf8);
  if (text.empty()) {
    line.kind = Kind::Blank;
  } else if (text.front() == ';') {
    line.kind = Kind::Comment;
  } else if (text.front() == '[') {
    line.kind = Kind::Section;
    std::string_view inner = text.substr(1);
    // Text after ']' is ignored, and with no ']' the rest is the name: "[Main" gives "Main".
    inner = inner.substr(0, inner.find(']'));
    line.name = std::string(TrimBlanks(inner));
  } else if (auto eq = text.find('='); eq != std::string_view::npos) {
    line.kind = Kind::Key;
    line.name = std::string(TrimBlanks(text.substr(0, eq)));
    std::string_view value = TrimBlanks(text.substr(eq + 1));
    // Matching outer quotes are not part of the value, as the platform reads it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    line.value = std::string(value);
  } else {
    line.kind = Kind::Other;
  }
  return line;
}

IniDocument IniDocument::FromBytes(std::string_view gbk) {
  IniDocument doc;
  std::size_t start = 0;
  while (start < gbk.size()) {
    // Each line is split at LF; a last piece without one gets an empty ending, so ToBytes adds
    // none, and a file ending in LF gives no extra empty line.
    std::size_t nl = gbk.find('\n', start);
    if (nl == std::string_view::npos) {
      doc.lines_.push_back(Parse(std::string(gbk.substr(start)), ""));
      break;
    }
    // The line end is chosen, not built up: g++ 12 at -O3 took the
    // reassigned string for half-uninitialised.
    const bool crlf = nl > start && gbk[nl - 1] == '\r';
    // The CR is left out of the content and kept in the ending instead.
    const std::size_t contentEnd = crlf ? nl - 1 : nl;
    doc.lines_.push_back(Parse(std::string(gbk.substr(start, contentEnd - start)), crlf ? "\r\n" : "\n"));
    start = nl + 1;
  }
  return doc;
}

std::string IniDocument::ToBytes() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.bytes;
    out += line.eol;
  }
  return out;
}

// A section runs up to the next header line; end is one past its last line. Only the first section
// of a repeated name is found here.
std::size_t IniDocument::FindSection(std::string_view section, std::size_t* end) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) {
      std::size_t j = i + 1;
      while (j < lines_.size() && lines_[j].kind != Kind::Section) ++j;
      if (end) *end = j;
      return i;
    }
  }
  return std::string::npos;
}

std::size_t IniDocument::FindKey(std::size_t begin, std::size_t end, std::string_view key) const {
  for (std::size_t i = begin; i < end; ++i) {
    if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  std::size_t end = 0;
  std::size_t header = FindSection(section, &end);
  if (header == std::string::npos) return std::nullopt;
  std::size_t at = FindKey(header + 1, end, key);
  if (at == std::string::npos) return std::nullopt;
  return lines_[at].value;
}

// Names are looked up in a set: a file of many sections reads in linear time.
std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section && seen.insert(NameKey(line.name)).second) names.push_back(line.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::KeyValues(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  std::size_t end = 0;
  std::size_t header = FindSection(section, &end);
  if (header == std::string::npos) return entries;
  std::unordered_set<std::string> seen;
  for (std::size_t i = header + 1; i < end; ++i) {
    // With repeated keys only the first is listed, the same key that Find returns.
    if (lines_[i].kind == Kind::Key && seen.insert(NameKey(lines_[i].name)).second)
      entries.emplace_back(lines_[i].name, lines_[i].value);
  }
  return entries;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  for (auto& entry : KeyValues(section)) names.push_back(std::move(entry.first));
  return names;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section, nullptr) != std::string::npos;
}

void IniDocument::InsertLine(std::size_t at, const std::string& utf8Text) {
  // The line before gains a line ending when it was the file's unended last line.
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = "\r\n";
  // Every inserted line ends in CR LF, whatever endings the rest of the file uses.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Parse(Utf8ToGbk(utf8Text), "\r\n"));
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Names are trimmed so that new lines carry no outer blanks.
  const std::string sectionName(TrimBlanks(section));
  const std::string keyName(TrimBlanks(key));
  std::size_t end = 0;
  std::size_t header = FindSection(sectionName, &end);
  if (header == std::string::npos) {
    // A missing section is appended at the end of the file together with its key.
    InsertLine(lines_.size(), "[" + sectionName + "]");
    InsertLine(lines_.size(), keyName + "=" + std::string(value));
    return;
  }
  std::size_t at = FindKey(header + 1, end, keyName);
  if (at != std::string::npos) {
    // Keep the key's own spelling and the line's ending.
    Line& line = lines_[at];
    // Parsing again also strips matching outer quotes, so a value set as 'a' reads back as a.
    line = Parse(Utf8ToGbk(line.name + "=" + std::string(value)), line.eol);
    return;
  }
  std::size_t insertAt = end;
  while (insertAt > header + 1 && lines_[insertAt - 1].kind == Kind::Blank) --insertAt;
  InsertLine(insertAt, keyName + "=" + std::string(value));
}

void IniDocument::EraseSection(std::string_view section) {
  std::size_t end = 0;
  std::size_t header;
  // The loop repeats because a name may have several sections; each pass removes the first one
  // still left, from its header up to the next header.
  while ((header = FindSection(section, &end)) != std::string::npos) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  std::size_t end = 0;
  std::size_t header = FindSection(section, &end);
  if (header == std::string::npos) return;
  std::size_t at = FindKey(header + 1, end, key);
  // Only the first matching key is removed; a duplicate further down then becomes the one Find
  // returns.
  if (at != std::string::npos) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string IniDocument::WhyNotSection(std::string_view section) {
  // A line break would split the line, and ']' would end the name early on reading.
  if (HasLineBreak(section)) return "line break in section name";
  if (section.find(']') != std::string_view::npos) return "\"]\" in section name";
  if (!StorableInGbk(section)) return "section name has characters GBK cannot hold";
  return {};
}

std::string IniDocument::WhyNotKey(std::string_view key) {
  std::string_view name = TrimBlanks(key);
  if (HasLineBreak(key)) return "line break in key name";
  if (name.empty()) return "empty key name";
  if (name.find('=') != std::string_view::npos) return "\"=\" in key name";
  // Such a key would be parsed back as a section header or a comment, and an '=' would split it in
  // the wrong place.
  if (name.front() == '[' || name.front() == ';') return "key name would read as a section or comment";
  if (!StorableInGbk(key)) return "key name has characters GBK cannot hold";
  return {};
}

std::string IniDocument::WhyNotValue(std::string_view value) {
  // Values may hold '=' and ']', because reading splits only at the first '='.
  if (HasLineBreak(value)) return "line break in value";
  if (!StorableInGbk(value)) return "value has characters GBK cannot hold";
  return {};
}

}  // namespace quillo
