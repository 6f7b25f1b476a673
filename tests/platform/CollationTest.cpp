#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/Collation.h"

namespace quillo {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  bool caseInsensitive;
  int expected;
};

TEST(Collation, ChineseOrderWithAndWithoutCase) {
  const OrderCase cases[] = {
      // Pinyin order (a, ba, zhong), the reverse of code point order.
      {"阿", "爸", false, -1},
      {"爸", "中", false, -1},
      {"中", "阿", true, 1},
      {"张三", "张四", false, -1},  // san < si
      {"北京", "上海", false, -1},  // bei < shang
      {"李", "李", false, 0},
      // Digits, then Latin letters, then Han characters.
      {"9", "a", false, -1},
      {"z", "阿", false, -1},
      {"", "a", false, -1},
      // Case decides only when nothing else differs, and not at all without case.
      {"abc", "ABC", false, -1},
      {"ABC", "abc", false, 1},
      {"abc", "ABC", true, 0},
      {"b", "A", false, 1},
      {"ABD", "abc", true, 1},
      {"SF顺丰", "sf顺丰", true, 0},
      {"ＡＢＣ", "ａｂｃ", true, 0},  // full-width letters have case too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareLocaleTexts(c.a, c.b, c.caseInsensitive), c.expected);
    EXPECT_EQ(CompareLocaleTexts(c.b, c.a, c.caseInsensitive), -c.expected);
    EXPECT_EQ(CompareDBStrings(c.a, c.b, false, 0, c.caseInsensitive), c.expected);
  }
}

struct PartialCase {
  const char* s1;
  const char* s2;
  bool partial;
  int length;
  bool caseInsensitive;
  int expected;
};

TEST(Collation, WithoutCaseIgnoresCaseOnly) {
  // Full-width and half-width forms stay different without case as with it.
  for (bool ci : {false, true}) {
    EXPECT_NE(CompareLocaleTexts("abc", "ａｂｃ", ci), 0) << ci;
    EXPECT_NE(CompareLocaleTexts("ABC", "ａｂｃ", ci), 0) << ci;
    EXPECT_NE(CharCollationClass(U'a', ci), CharCollationClass(U'ａ', ci)) << ci;
    EXPECT_NE(CollationSortKey("abc", ci), CollationSortKey("ａｂｃ", ci)) << ci;
  }
  EXPECT_EQ(CharCollationClass(U'Ａ', true), CharCollationClass(U'ａ', true));
  EXPECT_EQ(CollationSortKey("ＡBC", true), CollationSortKey("ａbc", true));
}

TEST(Collation, CompareDBStringsPartialPrefixCountsCharacters) {
  const PartialCase cases[] = {
      {"abcdef", "abc", true, 3, false, 0},
      {"abcdef", "abc", false, 3, false, 1},
      {"ABCdef", "abc", true, 3, true, 0},
      {"ABCdef", "abc", true, 3, false, 1},
      {"中国人", "中国", true, 2, false, 0},  // two characters, six bytes
      {"中国x", "中国y", true, 2, false, 0},
      {"中国x", "中国y", true, 3, false, -1},
      {"ab", "abc", true, 3, false, -1},  // a shorter text compares whole
      {"abd", "abc", true, 0, false, 0},
      {"abd", "abc", true, -1, false, 1},  // negative length: whole texts
      {"阿x", "爸", true, 1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.s1) + " vs " + c.s2 + " length " + std::to_string(c.length));
    EXPECT_EQ(CompareDBStrings(c.s1, c.s2, c.partial, c.length, c.caseInsensitive), c.expected);
  }
  EXPECT_EQ(Utf8CharCount("a中国b"), 4);
  EXPECT_EQ(Utf8CharCount(""), 0);
}

TEST(Collation, SortKeysAgreeWithComparison) {
  const std::vector<std::string> texts = {
      "",   "a",    "A",     "ab",     "aB",   "b",        "中",     "中国", "中國",
      "阿", "爸",   "9",     "ａ",     "a b",  "a-b",      "张三",   "张三丰",
      "\xFF",  // ill-formed byte
      std::string("a\0b", 3),
  };
  for (bool ci : {false, true}) {
    for (const auto& x : texts) {
      for (const auto& y : texts) {
        SCOPED_TRACE(x + " vs " + y + (ci ? " without case" : ""));
        int byKey = CollationSortKey(x, ci).compare(CollationSortKey(y, ci));
        int expected = CompareLocaleTexts(x, y, ci);
        EXPECT_EQ((byKey > 0) - (byKey < 0), expected);
      }
    }
  }
}

// Keys of short texts are remembered per thread, one place per text that
// the next text landing there takes over: a key given again, after thousands
// of other texts, is the key of that very text, with and without case.
TEST(Collation, SortKeysGivenAgainAreTheSameAfterManyOtherTexts) {
  const std::vector<std::string> han = {"张", "王", "李", "广", "东", "省", "市", "中", "國", "a", "B", "9"};
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 4000; ++i) {
    std::string t;
    for (std::size_t k = i; k > 0; k /= han.size()) t += han[k % han.size()];
    texts.push_back(t);
  }
  texts.push_back(std::string(70, 'x'));  // longer than what is remembered
  for (bool ci : {false, true}) {
    std::vector<std::string> first;
    for (const auto& t : texts) first.push_back(CollationSortKey(t, ci));
    for (std::size_t i = texts.size(); i-- > 0;) {
      ASSERT_EQ(CollationSortKey(texts[i], ci), first[i]) << texts[i] << (ci ? " without case" : "");
      if (i > 0) {
        const int byKey = first[i].compare(first[i - 1]);
        EXPECT_EQ((byKey > 0) - (byKey < 0), CompareLocaleTexts(texts[i], texts[i - 1], ci)) << texts[i];
      }
    }
  }
  EXPECT_EQ(CollationSortKey("Abc", true), CollationSortKey("abc", false));
  EXPECT_NE(CollationSortKey("Abc", false), CollationSortKey("abc", false));
  EXPECT_EQ(CollationSortKey("Abc", false), CollationSortKey("Abc", false));
}

TEST(Collation, CharacterClassesFollowTheCollation) {
  EXPECT_NE(CharCollationClass(U'a', false), CharCollationClass(U'A', false));
  EXPECT_EQ(CharCollationClass(U'a', true), CharCollationClass(U'A', true));
  EXPECT_NE(CharCollationClass(U'中', true), CharCollationClass(U'国', true));
  EXPECT_EQ(CharCollationClass(U'中', false), CharCollationClass(U'中', false));
  EXPECT_EQ(CharCollationClass(U'\U0001F600', false), CharCollationClass(U'\U0001F600', false));
  // Code points that are not characters stand for U+FFFD.
  EXPECT_EQ(CharCollationClass(0xD800, false), CharCollationClass(0xFFFD, false));
  EXPECT_EQ(CharCollationClass(0x110000, false), CharCollationClass(0xFFFD, false));
}

TEST(Collation, EveryThreadComparesTheSame) {
  std::vector<int> results(4, 99);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&results, t] {
      int r = 0;
      for (int i = 0; i < 200; ++i) r += CompareDBStrings("爸爸", "中国", false, 0, true);
      results[t] = r;
    });
  }
  for (auto& th : threads) th.join();
  for (int r : results) EXPECT_EQ(r, -200);
}

}  // namespace
}  // namespace quillo
