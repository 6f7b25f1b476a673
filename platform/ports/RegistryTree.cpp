/*
 * Holds the registry as a flat list of keys, each a full backslash path with its named values, and
 * converts it to and from the text form the file store keeps. Every lookup normalizes the path and
 * compares an ASCII upper-cased copy, so key paths and value names match regardless of case, while
 * the first spelling is kept for output. Creating a key also creates each missing ancestor, and
 * deleting a key removes its whole subtree. Parse reads the Serialize form back through CreateKey
 * and WriteValue and raises ERegistryException with a line number on any malformed line.
 */
#include <algorithm>
#include <cstdio>

#include "platform/ports/Registry.h"

namespace quillo {
namespace {

// Only the letters a to z change, so the folded copy has the same length as the text and offsets
// into one hold for the other.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return folded;
}

// Quoted text of the file form: backslash, quote and line breaks escaped.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Marked noreturn so that Unquote can end by calling it without a return statement.
[[noreturn]] void Damaged(int line) {
  throw ERegistryException("Registry file damaged at line " + std::to_string(line));
}

// Reads a quoted text at pos; pos ends after the closing quote.
std::string Unquote(std::string_view line, size_t& pos, int lineNo) {
  if (pos >= line.size() || line[pos] != '"') Damaged(lineNo);
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= line.size()) Damaged(lineNo);
      // Only the four escapes that Quote writes are accepted; any other escape, a backslash at the
      // end of the line, or a missing closing quote counts as damage.
      switch (line[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: Damaged(lineNo);
      }
    } else {
      out += c;
    }
  }
  Damaged(lineNo);
}

}  // namespace

// Splits on backslashes and rejoins only the non-empty pieces, so leading, trailing and doubled
// separators vanish: "\A\\B\" becomes "A\B".
std::string NormalizeRegistryPath(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t next = path.find('\\', i);
    if (next == std::string_view::npos) next = path.size();
    if (next > i) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(i, next - i));
    }
    i = next + 1;
  }
  return out;
}

// A linear scan over keys_, whose first member is the folded path. The const overload reuses this
// one, which changes nothing.
TRegistryTree::Key* TRegistryTree::Find(const std::string& path) {
  const std::string folded = Fold(NormalizeRegistryPath(path));
  for (auto& [k, key] : keys_)
    if (k == folded) return &key;
  return nullptr;
}

const TRegistryTree::Key* TRegistryTree::Find(const std::string& path) const {
  return const_cast<TRegistryTree*>(this)->Find(path);
}

bool TRegistryTree::KeyExists(const std::string& path) const {
  // The empty path is the root, which always exists and has no entry in keys_.
  return NormalizeRegistryPath(path).empty() || Find(path) != nullptr;
}

void TRegistryTree::CreateKey(const std::string& path) {
  const std::string normal = NormalizeRegistryPath(path);
  size_t end = 0;
  // Walks each prefix that ends at a separator: for A\B\C it checks A, then A\B, then A\B\C, and
  // adds the missing ones with the spelling given in this call.
  while (end < normal.size()) {
    end = normal.find('\\', end + 1);
    if (end == std::string::npos) end = normal.size();
    const std::string prefix = normal.substr(0, end);
    if (!Find(prefix)) keys_.push_back({Fold(prefix), Key{prefix, {}}});
  }
}

bool TRegistryTree::DeleteKey(const std::string& path) {
  const std::string folded = Fold(NormalizeRegistryPath(path));
  // The root cannot be deleted.
  if (folded.empty()) return false;
  const size_t before = keys_.size();
  std::erase_if(keys_, [&](const auto& entry) {
    // Matching on folded plus a backslash removes descendants without also removing siblings such
    // as A\BC when A\B is deleted.
    return entry.first == folded || entry.first.starts_with(folded + "\\");
  });
  return keys_.size() != before;
}

std::vector<std::string> TRegistryTree::SubKeyNames(const std::string& path) const {
  const std::string folded = Fold(NormalizeRegistryPath(path));
  const std::string prefix = folded.empty() ? "" : folded + "\\";
  std::vector<std::string> names;
  for (const auto& [k, key] : keys_) {
    if (!k.starts_with(prefix) || k.size() == prefix.size()) continue;
    // A further separator after the prefix marks a grandchild or a deeper key, which is skipped so
    // that only direct children are listed.
    if (k.find('\\', prefix.size()) != std::string::npos) continue;
    // Names come from the stored spelling; cutting at prefix.size() works because folding keeps
    // lengths.
    names.push_back(key.path.substr(prefix.size()));
  }
  return names;
}

std::vector<std::string> TRegistryTree::ValueNames(const std::string& path) const {
  std::vector<std::string> names;
  if (const Key* key = Find(path))
    for (const auto& [name, value] : key->values) names.push_back(name);
  return names;
}

std::optional<TRegistryValue> TRegistryTree::ReadValue(const std::string& path, const std::string& name) const {
  if (const Key* key = Find(path)) {
    const std::string folded = Fold(name);
    for (const auto& [n, value] : key->values)
      if (Fold(n) == folded) return value;
  }
  return std::nullopt;
}

void TRegistryTree::WriteValue(const std::string& path, const std::string& name, const TRegistryValue& value) {
  // Names containing line breaks are refused before any key is created.
  if (name.find_first_of("\r\n") != std::string::npos)
    throw ERegistryException("Failed to set data for '" + name + "'");
  // Creates the key and its ancestors. For the root path nothing is created and Find returns null,
  // so writing a value at the root raises below.
  CreateKey(path);
  Key* key = Find(path);
  if (!key) throw ERegistryException("Failed to set data for '" + name + "'");
  const std::string folded = Fold(name);
  // An existing name, matched in any case, keeps its first spelling and gets the new value;
  // otherwise the value is appended, which keeps the order of first writes.
  for (auto& [n, v] : key->values) {
    if (Fold(n) == folded) {
      v = value;
      return;
    }
  }
  key->values.emplace_back(name, value);
}

bool TRegistryTree::DeleteValue(const std::string& path, const std::string& name) {
  Key* key = Find(path);
  if (!key) return false;
  const std::string folded = Fold(name);
  // Returns true only when at least one value was removed; a missing key or name gives false.
  return std::erase_if(key->values, [&](const auto& entry) { return Fold(entry.first) == folded; }) > 0;
}

std::string TRegistryTree::Serialize() const {
  std::string out;
  for (const auto& [k, key] : keys_) {
    // Keys without values still get a header, so empty keys survive a save and load.
    out += "[" + key.path + "]\n";
    for (const auto& [name, value] : key.values) {
      out += Quote(name) + "=";
      if (value.type == TRegDataType::rdInteger) {
        char hex[16];
        // Written as the 32-bit pattern in eight hex digits: -1 becomes dword:ffffffff.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(value.integer));
        out += "dword:" + std::string(hex) + "\n";
      } else {
        out += Quote(value.text) + "\n";
      }
    }
    out += "\n";
  }
  return out;
}

TRegistryTree TRegistryTree::Parse(std::string_view text) {
  TRegistryTree tree;
  std::string current;
  bool inKey = false;
  int lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Lines may end in CRLF or LF. lineNo counts blank lines too, so reported numbers match the
    // file.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A header needs at least one character between its brackets; a header that normalizes to
      // empty, such as [\], is also damage.
      if (line.back() != ']' || line.size() < 3) Damaged(lineNo);
      current = NormalizeRegistryPath(line.substr(1, line.size() - 2));
      if (current.empty()) Damaged(lineNo);
      tree.CreateKey(current);
      inKey = true;
      continue;
    }
    // A value line before any header has no key to go into.
    if (!inKey) Damaged(lineNo);
    size_t pos = 0;
    std::string name = Unquote(line, pos, lineNo);
    if (pos >= line.size() || line[pos] != '=') Damaged(lineNo);
    ++pos;
    TRegistryValue value;
    if (line.substr(pos).starts_with("dword:")) {
      std::string_view hex = line.substr(pos + 6);
      // Exactly eight hex digits are required, so the conversion below stays within 32 bits;
      // ffffffff reads back as -1.
      if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        Damaged(lineNo);
      value.type = TRegDataType::rdInteger;
      value.integer = static_cast<int32_t>(std::stoul(std::string(hex), nullptr, 16));
    } else {
      value.text = Unquote(line, pos, lineNo);
      // The text value must end the line; any characters after its closing quote are damage.
      if (pos != line.size()) Damaged(lineNo);
    }
    // A name repeated under one key keeps the later value, because WriteValue replaces it.
    tree.WriteValue(current, name, value);
  }
  return tree;
}

}  // namespace quillo
