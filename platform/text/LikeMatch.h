#pragma once
// The LIKE test of filter expressions. "%" matches any run of characters,
// "_" exactly one character, any other pattern character one text character
// that compares equal under the database collation (platform/text/Collation.h),
// without case unless CaseSensitive. The whole text must match.
//
// The results are those of the engine's classic step-by-step matcher, quirks
// included: a "%" that is not the last pattern character always leaves at
// least one text character to the rest of the pattern (so "a" is not LIKE
// "a%%" while "ab" is, and the empty text is LIKE "%" but not "%%").
// The match runs in time proportional to text length x pattern length.
// Texts are UTF-8; characters are code points, ill-formed bytes count as U+FFFD.
//
// With an Escape character (LIKE ... ESCAPE 'c'), the pattern character after
// it stands for itself, so "100\%" finds the text "100%" and nothing else; an
// Escape at the very end of the pattern stands for itself.
#include <string_view>

namespace quillo {

bool LikeMatch(std::string_view Text, std::string_view Pattern, bool CaseSensitive, char32_t Escape = 0);

}  // namespace quillo
