#include "core/text/RegexFunctionsReplace.h"

#include <optional>

namespace quillo::regex {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A group reference found at some position of the replacement.
struct GroupRef {
  int group;            // -1: a name the pattern does not have (inserts nothing)
  std::size_t length;   // characters of the replacement it takes
};

// Number or name between delimiters, as in ${...} and \g<...>.
int GroupOfToken(std::string_view token, const RegexCode& code) {
  bool allDigits = !token.empty();
  for (char c : token) allDigits = allDigits && IsDigit(c);
  if (!allDigits) return code.GroupNumber(token);
  int n = 0;
  for (char c : token) {
    n = n * 10 + (c - '0');
    if (n > 100000) return -1;  // far beyond any pattern's groups
  }
  return n;
}

// A group reference starting right after a "\" or "$" at `at`.
std::optional<GroupRef> ReadGroupRef(std::string_view text, std::size_t at, bool dollar,
                                     const RegexCode& code) {
  if (at >= text.size()) return std::nullopt;
  if (IsDigit(text[at])) {
    int one = text[at] - '0';
    if (at + 1 < text.size() && IsDigit(text[at + 1])) {
      int two = one * 10 + (text[at + 1] - '0');
      if (static_cast<std::uint32_t>(two) <= code.CaptureCount()) return GroupRef{two, 2};
    }
    return GroupRef{one, 1};
  }
  char open = dollar ? '{' : 'g';
  if (text[at] != open) return std::nullopt;
  std::size_t nameStart = at + 1;
  if (!dollar) {
    if (nameStart >= text.size() || text[nameStart] != '<') return std::nullopt;
    ++nameStart;
  }
  std::size_t close = text.find(dollar ? '}' : '>', nameStart);
  if (close == std::string_view::npos || close == nameStart) return std::nullopt;
  return GroupRef{GroupOfToken(text.substr(nameStart, close - nameStart), code), close + 1 - at};
}

}  // namespace

ReplacementTemplate::ReplacementTemplate(std::string_view text, const RegexCode& code) {
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if ((c != '\\' && c != '$') || i + 1 >= text.size()) {
      AddLiteral(text.substr(i, 1));
      ++i;
      continue;
    }
    char next = text[i + 1];
    if ((c == '$' && next == '$') || (c == '\\' && (next == '$' || next == '\\'))) {
      AddLiteral(text.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '\\' && (next == 'U' || next == 'L' || next == 'F' || next == 'I')) {
      // The case change applies to a group reference right after it; otherwise
      // the two characters stay as they are.
      if (i + 2 < text.size() && (text[i + 2] == '\\' || text[i + 2] == '$')) {
        if (auto ref = ReadGroupRef(text, i + 3, text[i + 2] == '$', code)) {
          CaseChange change = next == 'U'   ? CaseChange::Upper
                              : next == 'L' ? CaseChange::Lower
                              : next == 'F' ? CaseChange::First
                                            : CaseChange::Initials;
          AddGroup(ref->group, change);
          i += 3 + ref->length;
          continue;
        }
      }
      AddLiteral(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (auto ref = ReadGroupRef(text, i + 1, c == '$', code)) {
      AddGroup(ref->group, CaseChange::None);
      i += 1 + ref->length;
      continue;
    }
    AddLiteral(text.substr(i, 1));
    ++i;
  }
}

void ReplacementTemplate::AddLiteral(std::string_view text) {
  if (pieces_.empty() || pieces_.back().group >= 0) pieces_.push_back(Piece{});
  pieces_.back().literal.append(text);
}

void ReplacementTemplate::AddGroup(int group, CaseChange caseChange) {
  // A reference to a group the pattern lacks inserts nothing.
  if (group < 0 || static_cast<std::uint32_t>(group) > 0xFFFF) return;
  Piece piece;
  piece.group = group;
  piece.caseChange = caseChange;
  pieces_.push_back(std::move(piece));
}

void ReplacementTemplate::AppendTo(std::string& out, const RegexMatcher& match) const {
  for (const Piece& piece : pieces_) {
    if (piece.group < 0) {
      out.append(piece.literal);
      continue;
    }
    std::string_view group = match.Group(static_cast<std::uint32_t>(piece.group));
    std::size_t from = out.size();
    out.append(group);
    // Case changes touch ASCII letters only; UTF-8 bytes of other characters are
    // never in the ASCII range, so they pass through whole.
    bool wordStart = true;
    for (std::size_t k = from; k < out.size(); ++k) {
      char& ch = out[k];
      switch (piece.caseChange) {
        case CaseChange::None: break;
        case CaseChange::Upper: ch = Upper(ch); break;
        case CaseChange::Lower: ch = Lower(ch); break;
        case CaseChange::First: ch = k == from ? Upper(ch) : Lower(ch); break;
        case CaseChange::Initials:
          ch = wordStart ? Upper(ch) : Lower(ch);
          wordStart = !IsAsciiLetter(ch);
          break;
      }
      if (piece.caseChange == CaseChange::None) break;
    }
  }
}

}  // namespace quillo::regex
