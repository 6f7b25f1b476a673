/*
 * Implements the rule text functions on top of the regex engine. Each pattern is compiled through
 * CompileRegex and walked with a RegexMatcher. MatBool and MatStr split a pattern at every "&&&",
 * while MatList and RepStr split only at the first mark. The list forms pick lines with Walk and
 * build a fresh list before moving it into result, which lets source and result be the same
 * object. Every loop over several matches advances with NextFrom.
 */
#include "core/text/RegexFunctions.h"

#include <cstdint>

#include "core/text/RegexFunctionsEngine.h"
#include "core/text/RegexFunctionsReplace.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

constexpr std::string_view kAlternativeMark = "&&&";

// For example, "a&&&b" gives "a" and "b", a pattern with no mark gives one part, and a trailing
// mark gives an empty last part.
std::vector<std::string_view> Alternatives(std::string_view pattern) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = pattern.find(kAlternativeMark, from)) != std::string_view::npos;) {
    parts.push_back(pattern.substr(from, at - from));
    from = at + kAlternativeMark.size();
  }
  parts.push_back(pattern.substr(from));
  return parts;
}

// Where the search after the current match starts. A match is never empty, but
// one that ends where the search began (possible with \K) must not stall the walk.
std::size_t NextFrom(const regex::RegexMatcher& m, std::size_t from, std::string_view subject) {
  if (m.End() > from) return m.End();
  std::size_t next = from + 1;
  while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
  return next;
}

bool Matches(std::string_view subject, std::string_view pattern, TRegExOptions options) {
  regex::RegexMatcher m(regex::CompileRegex(pattern, options), subject);
  return m.Find(0);
}

std::string FirstMatch(std::string_view subject, std::string_view pattern, TRegExOptions options) {
  regex::RegexMatcher m(regex::CompileRegex(pattern, options), subject);
  return m.Find(0) ? std::string(m.Matched()) : std::string();
}

void AllMatches(std::string_view subject, std::string_view pattern, TRegExOptions options,
                TRegStrings& out) {
  regex::RegexMatcher m(regex::CompileRegex(pattern, options), subject);
  // from holds the previous search's start, not the match's start, so NextFrom always moves
  // forward from where the last search began.
  for (std::size_t from = 0; m.Find(from); from = NextFrom(m, from, subject)) {
    out.emplace_back(m.Matched());
  }
}

// Every match replaced; the result is built left to right in one pass.
std::string ReplaceAll(std::string_view subject, std::string_view replacement,
                       std::string_view pattern, TRegExOptions options) {
  auto code = regex::CompileRegex(pattern, options);
  regex::RegexMatcher m(code, subject);
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  // With no match the subject is returned as it is, and no replacement template is built.
  if (!m.Find(0)) return std::string(subject);
  regex::ReplacementTemplate tmpl(replacement, *code);
  out.reserve(subject.size());
  do {
    // With \K a later match can start inside text that is already copied. Such a match is skipped,
    // so no text is written twice or out of order.
    if (m.Start() >= copied) {
      out.append(subject.substr(copied, m.Start() - copied));
      tmpl.AppendTo(out, m);
      copied = m.End();
    }
    from = NextFrom(m, from, subject);
  } while (m.Find(from));
  out.append(subject.substr(copied));
  return out;
}

// Pieces between the separator's matches; Count > 1 stops after Count - 1 pieces.
void SplitInto(std::string_view text, std::string_view sepPattern, TRegExOptions options,
               int count, TRegStrings& out) {
  // Count 1 returns the whole text without compiling the separator.
  if (count == 1) {
    out.emplace_back(text);
    return;
  }
  regex::RegexMatcher m(regex::CompileRegex(sepPattern, options), text);
  std::size_t pieceStart = 0;
  std::size_t from = 0;
  int pieces = 0;
  // For example, count 3 on "a,b,c,d" with separator "," gives "a", "b" and "c,d": the loop stops
  // after two pieces, and the rest becomes the last piece.
  while ((count <= 1 || pieces < count - 1) && m.Find(from)) {
    // This is the same overlap guard as in ReplaceAll.
    if (m.Start() >= pieceStart) {
      out.emplace_back(text.substr(pieceStart, m.Start() - pieceStart));
      ++pieces;
      pieceStart = m.End();
    }
    from = NextFrom(m, from, text);
  }
  out.emplace_back(text.substr(pieceStart));
}

// The source lines a list form visits (copied, so source and result may be one list).
TRegStrings Walk(int start, int step, const TRegStrings& source) {
  // A negative start ignores step and copies the whole source.
  if (start < 0) return source;
  TRegStrings lines;
  if (step < 1) return lines;
  const std::int64_t n = static_cast<std::int64_t>(source.size());
  const std::int64_t rows = n / step;
  for (std::int64_t k = 0; k < rows; ++k) {
    std::int64_t index = start + step * k;
    if (index >= n) break;
    lines.push_back(source[static_cast<std::size_t>(index)]);
  }
  return lines;
}

}  // namespace

TRegExOptions GetRegOption(std::string_view optionText) {
  TRegExOptions options = 0;
  // For example, "F" gives preSingleLine, "F2" is not one of the listed texts and gives only
  // preMultiLine, and "D1" gives preSingleLine | preCaseLess.
  if (optionText.empty() || optionText == "F" || optionText == "FD" || optionText == "D")
    options |= preSingleLine;
  static constexpr TRegExOptions kDigitFlags[] = {preCaseLess,  preMultiLine, preSingleLine,
                                                  preExtended,  preAnchored,  preUnGreedy};
  for (char c : optionText) {
    // The digits '1' to '6' index kDigitFlags from 0 to 5; any other character adds nothing.
    if (c >= '1' && c <= '6') options |= kDigitFlags[c - '1'];
  }
  return options;
}

bool MatBool(std::string_view subject, std::string_view pattern, TRegExOptions options) {
  if (pattern.empty()) return false;
  // TrimBlanks gives a view into the subject, so nothing is copied.
  std::string_view text = TrimBlanks(subject);
  for (std::string_view alternative : Alternatives(pattern)) {
    if (Matches(text, alternative, options)) return true;
  }
  return false;
}

std::string MatStr(std::string_view subject, std::string_view pattern, TRegExOptions options) {
  if (pattern.empty()) return {};
  std::string_view text = TrimBlanks(subject);
  for (std::string_view alternative : Alternatives(pattern)) {
    std::string match = FirstMatch(text, alternative, options);
    if (!match.empty()) return match;
  }
  return {};
}

void MatList(std::string_view subject, std::string_view pattern, TRegExOptions options, int start,
             int step, const TRegStrings& source, TRegStrings& result) {
  if (pattern.empty()) return;
  TRegStrings out;
  // Here the subject is not trimmed. Only the text before the first mark is tried as an
  // alternative; any later "&&&" stays inside the chosen pattern as literal text.
  if (!subject.empty()) {
    std::size_t mark = pattern.find(kAlternativeMark);
    std::string_view chosen = pattern;
    if (mark != std::string_view::npos) {
      std::string_view first = pattern.substr(0, mark);
      chosen = Matches(subject, first, options) ? first : pattern.substr(mark + kAlternativeMark.size());
    }
    AllMatches(subject, chosen, options, out);
  } else {
    // Empty MatStr results are kept, so the output has one item per walked line.
    for (const std::string& line : Walk(start, step, source)) out.push_back(MatStr(line, pattern, options));
  }
  result = std::move(out);
}

std::string RepStr(std::string_view subject, std::string_view replacement, std::string_view pattern,
                   TRegExOptions options) {
  if (pattern.empty()) return {};
  std::size_t mark = pattern.find(kAlternativeMark);
  if (mark == std::string_view::npos) return ReplaceAll(TrimBlanks(subject), replacement, pattern, options);
  // The second pass runs on the trimmed result of the first, with the whole text after the first
  // mark as its pattern.
  std::string once = ReplaceAll(TrimBlanks(subject), replacement, pattern.substr(0, mark), options);
  return ReplaceAll(TrimBlanks(once), replacement, pattern.substr(mark + kAlternativeMark.size()),
                    options);
}

void RepList(std::string_view subject, std::string_view replacement, std::string_view pattern,
             TRegExOptions options, int start, int step, const TRegStrings& source,
             TRegStrings& result) {
  if (pattern.empty()) return;
  TRegStrings out;
  if (!subject.empty()) {
    out.push_back(RepStr(subject, replacement, pattern, options));
  } else {
    for (const std::string& line : Walk(start, step, source))
      out.push_back(RepStr(line, replacement, pattern, options));
  }
  result = std::move(out);
}

void SplStr(std::string_view subject, std::string_view sepPattern, TRegExOptions options,
            int count, TRegStrings& list) {
  if (sepPattern.empty()) return;
  // The text is copied because list may own the subject's storage and is overwritten once the
  // split is done.
  std::string text(TrimBlanks(subject));  // list may hold the subject's storage
  TRegStrings pieces;
  SplitInto(text, sepPattern, options, count, pieces);
  // Pads the list with empty strings up to count; SplitInto never gives more than count pieces.
  if (count > 0 && pieces.size() < static_cast<std::size_t>(count)) pieces.resize(static_cast<std::size_t>(count));
  list = std::move(pieces);
}

void SplList(std::string_view subject, std::string_view sepPattern, TRegExOptions options,
             int count, int start, int step, const TRegStrings& source, TRegStrings& result) {
  if (sepPattern.empty()) return;
  if (!subject.empty()) {
    SplStr(subject, sepPattern, options, count, result);
    return;
  }
  TRegStrings lines = Walk(start, step, source);
  TRegStrings pieces;
  // Pieces from all lines go into one list, with no trimming or padding per line.
  for (const std::string& line : lines) SplitInto(line, sepPattern, options, count, pieces);
  result = std::move(pieces);
}

void IFMatList(std::string_view condPattern, std::string_view pattern, TRegExOptions options,
               int start, int step, const TRegStrings& source, TRegStrings& result) {
  if (pattern.empty()) return;
  TRegStrings lines = Walk(start, step, source);
  TRegStrings out;
  out.reserve(lines.size());
  for (std::string& line : lines) {
    // An empty condPattern makes MatBool false, so every line is kept unchanged.
    if (MatBool(line, condPattern, options))
      out.push_back(MatStr(line, pattern, options));
    else
      out.push_back(std::move(line));
  }
  result = std::move(out);
}

}  // namespace quillo
