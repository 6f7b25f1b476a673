#pragma once
// The data module's regular-expression text functions: test, first match,
// all matches, replace and split, and their list forms that apply the same
// operation to every line (or every n-th line) of a string list. They need
// no data module and keep no state besides a cache of compiled patterns.
//
// Text is UTF-8; patterns run in PCRE2's UTF mode, with every Unicode line
// break ending a line, and a match is never empty. A pattern may hold
// alternatives joined by "&&&"; each function says how it treats them.
#include <string>
#include <string_view>
#include <vector>

#include "core/text/RegexOptions.h"

namespace quillo {

using TRegStrings = std::vector<std::string>;

// Options from a rule's option text: empty, "F", "FD" and "D" start with
// preSingleLine, any other text starts empty; the digits 1..6 anywhere add
// preCaseLess, preMultiLine, preSingleLine, preExtended, preAnchored, preUnGreedy.
TRegExOptions GetRegOption(std::string_view optionText);

// True when the pattern (or one of its "&&&" alternatives, in order) matches the
// trimmed subject; false for an empty pattern.
bool MatBool(std::string_view subject, std::string_view pattern, TRegExOptions options);

// The whole first match in the trimmed subject, or empty; with "&&&" the first
// alternative that matches gives it.
std::string MatStr(std::string_view subject, std::string_view pattern, TRegExOptions options);

// With a subject: every match in it (not trimmed), left to right. With "&&&" the
// first alternative is used when it matches at all, otherwise the whole text after
// the first "&&&" as one pattern. Without a subject: MatStr of every line of the
// walk, empty results included. An empty pattern leaves result as it was.
//
// The walk (all list forms): Start < 0 visits every source line; otherwise the
// lines Start + Step*k for k below (line count div Step), stopping at the last
// line; a Step below 1 visits none. Source may be the same list as result.
void MatList(std::string_view subject, std::string_view pattern, TRegExOptions options, int start,
             int step, const TRegStrings& source, TRegStrings& result);

// The trimmed subject with every match replaced; empty for an empty pattern.
// With "&&&": the first alternative is applied, the result trimmed again, then
// the whole text after the first "&&&" is applied to it as one pattern.
// Replacement forms: \n or $n (n one digit, or two when the pattern has that many
// groups; 0 is the whole match), ${n} and ${name}, \g<n> and \g<name>; $$, \$ and
// \\ give the character itself; \U, \L, \F (first letter up, rest down) and \I
// (every word's first letter up) change the case of the group reference right
// after them. Any other character is copied as it is.
std::string RepStr(std::string_view subject, std::string_view replacement, std::string_view pattern,
                   TRegExOptions options);

// RepStr of the subject as the one item, or of every line of the walk. An empty
// pattern leaves result as it was.
void RepList(std::string_view subject, std::string_view replacement, std::string_view pattern,
             TRegExOptions options, int start, int step, const TRegStrings& source,
             TRegStrings& result);

// Splits the trimmed subject at the separator's matches into list. Count 1 (or no
// match) gives the whole text; Count > 1 stops after Count - 1 pieces and leaves
// the rest as the last piece; Count <= 0 has no limit. Empty pieces stay, and
// empty items are added until the list holds Count items. "&&&" is plain text
// here. An empty separator leaves list as it was.
void SplStr(std::string_view subject, std::string_view sepPattern, TRegExOptions options,
            int count, TRegStrings& list);

// With a subject: SplStr into result. Without: every line of the walk is split
// the same way (not trimmed, not padded) and all pieces appended.
void SplList(std::string_view subject, std::string_view sepPattern, TRegExOptions options,
             int count, int start, int step, const TRegStrings& source, TRegStrings& result);

// For every line of the walk: MatStr(line, pattern) when MatBool(line,
// condPattern), otherwise the line unchanged. An empty pattern leaves result.
void IFMatList(std::string_view condPattern, std::string_view pattern, TRegExOptions options,
               int start, int step, const TRegStrings& source, TRegStrings& result);

}  // namespace quillo
