#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/LikeMatch.h"

namespace quillo {
namespace {

struct LikeCase {
  const char* text;
  const char* pattern;
  bool caseSensitive;
  bool expected;
};

TEST(LikeMatch, WildcardsCaseAndQuirks) {
  const LikeCase cases[] = {
      {"abc", "a%", false, true},
      {"abc", "%c", false, true},
      {"abc", "_b_", false, true},
      {"abc", "abc", false, true},
      {"abc", "ab", false, false},   // the whole text must match
      {"ab", "abc", false, false},
      {"abc", "%b", false, false},
      {"", "%", false, true},
      {"", "", false, true},
      {"a", "", false, false},
      {"", "_", false, false},
      {"ABC", "abc", false, true},
      {"ABC", "abc", true, false},
      {"XSFY", "%sf%", false, true},
      {"XSFY", "%sf%", true, false},
      {"abc", "_b%", false, true},
      {"bc", "_b%", false, false},
      {"顺丰速运", "%丰速%", false, true},
      {"顺丰速运", "顺_速运", false, true},
      {"顺丰速运", "%中通%", false, false},
      {"TSOK123", "TSOK%", true, true},
      {"TSERR", "TSOK%", true, false},
      // Without case is without case only: full-width letters stay apart.
      {"ａｂｃ", "abc", false, false},
      {"ＡＢＣ", "ａ%", false, true},
      // A "%" that is not last leaves at least one character to the rest.
      {"abc", "abc%%", false, false},
      {"abcd", "abc%%", false, true},
      {"a", "a%%", false, false},
      {"", "%%", false, false},
      {"x", "%%", false, true},
      {"abc", "%abc", false, true},
      {"", "%a", false, false},
      {"aXbXc", "a%X%c", false, true},
      // Ill-formed bytes are one character each and never crash the match.
      {"\xFF\xFE", "__", false, true},
      {"\xFF", "%", false, true},
      {"a", "\xC3", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern + (c.caseSensitive ? " (case)" : ""));
    EXPECT_EQ(LikeMatch(c.text, c.pattern, c.caseSensitive), c.expected);
  }
}

TEST(LikeMatch, EscapedWildcardsStandForThemselves) {
  const LikeCase cases[] = {
      {"100%", "%100\\%%", false, true},
      {"1000", "%100\\%%", false, false},
      {"zy", "%\\_y%", false, false},
      {"a_y", "%\\_y%", false, true},
      {"abc", "\\%", false, false},
      {"%", "\\%", false, true},
      {"a\\b", "%\\\\%", false, true},    // an escaped escape is one backslash
      {"ab", "%\\\\%", false, false},
      {"a\\", "a\\", false, true},         // a trailing escape stands for itself
      {"顺丰%", "顺丰\\%", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern + " ESCAPE '\\'");
    EXPECT_EQ(LikeMatch(c.text, c.pattern, c.caseSensitive, U'\\'), c.expected);
  }
  // Without an escape character the backslash is an ordinary character.
  EXPECT_TRUE(LikeMatch("100\\x", "100\\%", false));
  EXPECT_FALSE(LikeMatch("100%", "100\\%", false));
}

TEST(LikeMatch, LongTextsStayQuick) {
  // Backtracking would need about 2^40 steps for this pattern.
  std::string text(4000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "%a";
  pattern += "%b";
  EXPECT_FALSE(LikeMatch(text, pattern, true));
  EXPECT_TRUE(LikeMatch(text + "b", pattern, true));
}

// The classic step-by-step matcher, kept here as the reference. With a memo
// (one slot per (i, j), -1 = unknown) the same steps run on long texts too.
bool ReferenceLike(const std::vector<std::string>& t, std::size_t i,
                   const std::vector<std::string>& p, std::size_t j, bool caseSensitive,
                   std::vector<int>* memo = nullptr) {
  int* slot = memo ? &(*memo)[i * (p.size() + 1) + j] : nullptr;
  if (slot && *slot >= 0) return *slot != 0;
  bool result;
  if (j + 1 == p.size() && p[j] == "%") {
    result = true;
  } else if (i == t.size()) {
    result = j == p.size();
  } else if (j == p.size()) {
    result = false;
  } else if (p[j] == "%") {
    result = false;
    for (std::size_t k = i; k < t.size() && !result; ++k) {
      result = ReferenceLike(t, k, p, j + 1, caseSensitive, memo);
    }
  } else if (p[j] != "_" && CompareLocaleTexts(t[i], p[j], !caseSensitive) != 0) {
    result = false;
  } else {
    result = ReferenceLike(t, i + 1, p, j + 1, caseSensitive, memo);
  }
  if (slot) *slot = result ? 1 : 0;
  return result;
}

std::string Join(const std::vector<std::string>& chars) {
  std::string s;
  for (const auto& c : chars) s += c;
  return s;
}

TEST(LikeMatch, AgreesWithStepByStepMatcher) {
  // Letters in both cases, a full-width letter, Han characters and wildcards.
  const std::vector<std::string> alphabet = {"a", "A", "b", "ａ", "中", "国", "\xFF", "%", "_"};
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> textLen(0, 6);
  std::uniform_int_distribution<std::size_t> patternLen(0, 5);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> text(textLen(rng)), pattern(patternLen(rng));
    for (auto& c : text) c = alphabet[pick(rng)];
    for (auto& c : pattern) c = alphabet[pick(rng)];
    const bool caseSensitive = round % 2 == 0;
    const std::string t = Join(text), p = Join(pattern);
    ASSERT_EQ(LikeMatch(t, p, caseSensitive), ReferenceLike(text, 0, pattern, 0, caseSensitive))
        << "'" << t << "' LIKE '" << p << "'" << (caseSensitive ? " (case)" : "");
  }
}

TEST(LikeMatch, AgreesWithStepByStepMatcherOnLongTexts) {
  // Texts across several 64-character words; patterns cut from the text with
  // wildcards put in, so that both outcomes are common.
  const std::vector<std::string> alphabet = {"a", "B", "中", "国"};
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> textLen(0, 200);
  std::uniform_int_distribution<int> percent(0, 99);
  int matched = 0, unmatched = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> text(textLen(rng));
    for (auto& c : text) c = alphabet[pick(rng)];
    std::vector<std::string> pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
      int r = percent(rng);
      if (r < 4) {
        pattern.push_back("%");
        i += static_cast<std::size_t>(percent(rng) % 8);  // skip a run
      } else if (r < 8) {
        pattern.push_back("_");
      } else if (r < 10) {
        pattern.push_back(alphabet[pick(rng)]);  // likely a mismatch
      } else {
        pattern.push_back(text[i]);
      }
    }
    if (percent(rng) < 30) pattern.push_back("%");
    const bool caseSensitive = round % 2 == 0;
    std::vector<int> memo((text.size() + 1) * (pattern.size() + 1), -1);
    const std::string t = Join(text), p = Join(pattern);
    const bool expected = ReferenceLike(text, 0, pattern, 0, caseSensitive, &memo);
    ASSERT_EQ(LikeMatch(t, p, caseSensitive), expected)
        << "'" << t << "' LIKE '" << p << "'" << (caseSensitive ? " (case)" : "");
    (expected ? matched : unmatched)++;
  }
  // The generator must produce both outcomes for the comparison to mean something.
  EXPECT_GT(matched, 40);
  EXPECT_GT(unmatched, 40);
}

}  // namespace
}  // namespace quillo
