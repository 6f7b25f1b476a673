#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/RegexFunctions.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

using Lines = std::vector<std::string>;

TEST(GetRegOption, OptionTextsGiveFlags) {
  struct Case {
    const char* text;
    TRegExOptions expected;
  } cases[] = {
      {"", preSingleLine},
      {"F", preSingleLine},
      {"FD", preSingleLine},
      {"D", preSingleLine},
      {"12", preCaseLess | preMultiLine},
      {"D3", preSingleLine},
      {"F1", preCaseLess},  // a letter code only counts as the whole text
      {"fd", 0},
      {"GS", 0},
      {"x6y4", preUnGreedy | preExtended},
      {"654321", preCaseLess | preMultiLine | preSingleLine | preExtended | preAnchored | preUnGreedy},
      {"7890", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetRegOption(c.text), c.expected) << '"' << c.text << '"';
}

TEST(MatBool, PatternsOptionsAndAlternatives) {
  struct Case {
    std::string subject, pattern;
    TRegExOptions options;
    bool expected;
  } cases[] = {
      {"  abc  ", "^abc$", 0, true},  // the subject is trimmed
      {"bbb", "a*", 0, false},        // an empty match never counts
      {"abc", "", 0, false},
      {"abc", "x&&&b", 0, true},
      {"abc", "x&&&y", 0, false},
      {"abc", "b&&&", 0, true},  // the empty last alternative is never reached
      {"ABC", "abc", 0, false},
      {"ABC", "abc", preCaseLess, true},
      {"ABC", "abc", 0, false},  // the cached caseless compilation is not reused
      {"a\nb", "^b", 0, false},
      {"a\nb", "^b", preMultiLine, true},
      {"a\r\nb", "a$", preMultiLine, true},
      {"a\xE2\x80\xA8" "b", "^b", preMultiLine, true},  // U+2028 ends a line
      {"a\nb", "a.b", 0, false},
      {"a\nb", "a.b", preSingleLine, true},
      {"ab", "a b  # a comment", preExtended, true},
      {"ab", "a b", 0, false},
      {"xab", "ab", preAnchored, false},
      {"abx", "ab", preAnchored, true},
      {"收货人：张三", "收货人：张.", 0, true},
      {"收货人：张三", "^张", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatBool(c.subject, c.pattern, c.options), c.expected)
        << c.subject << " ~ " << c.pattern << " options " << c.options;
  }
}

// Characters whose GBK trail byte equals 0x85, "|", "\" or "[" are whole
// characters to the matcher: none of those bytes is seen on its own.
TEST(MatBool, ChineseCharactersAreNeverTakenApart) {
  ASSERT_EQ(Utf8ToGbk("厖"), "\x85\x85");
  ASSERT_EQ(Utf8ToGbk("億"), "\x83|");
  ASSERT_EQ(Utf8ToGbk("乗"), "\x81\\");
  ASSERT_EQ(Utf8ToGbk("乕"), "\x81[");
  EXPECT_FALSE(MatBool("X厖Y", "^Y", preMultiLine));  // no line break inside 厖
  EXPECT_TRUE(MatBool("X厖Y", "X.Y", 0));
  EXPECT_FALSE(MatBool("億", "\\|", 0));
  EXPECT_FALSE(MatBool("乗", "\\\\", 0));
  EXPECT_TRUE(MatBool("乕", "^[乕乗]$", 0));
  Lines pieces;
  SplStr("億|乗|乕", "\\|", 0, 0, pieces);
  EXPECT_EQ(pieces, (Lines{"億", "乗", "乕"}));
}

TEST(MatStr, FirstWholeMatch) {
  struct Case {
    std::string subject, pattern;
    TRegExOptions options;
    std::string expected;
  } cases[] = {
      {"a1b22", "\\d+", 0, "1"},
      {"a1b22", "x&&&\\d{2}", 0, "22"},
      {"abc", "x", 0, ""},
      {"abc", "", 0, ""},
      {"key=val", "key=(\\w+)", 0, "key=val"},  // the whole match, not the group
      {"  abc  ", "\\s*abc\\s*", 0, "abc"},
      {"<b>1</b><b>2</b>", "<b>.*</b>", 0, "<b>1</b><b>2</b>"},
      {"<b>1</b><b>2</b>", "<b>.*</b>", preUnGreedy, "<b>1</b>"},
      {"收货人：张三 电话：13800138000", "(?<=收货人：)\\S+", 0, "张三"},
      {"价格: 12.50元", "[\\d.]+(?=元)", 0, "12.50"},
      {"Ａｂ", "ａＢ", preCaseLess, "Ａｂ"},  // full-width letters fold too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatStr(c.subject, c.pattern, c.options), c.expected) << c.subject << " ~ " << c.pattern;
  }
}

TEST(MatList, AllMatchesOfASubject) {
  struct Case {
    std::string subject, pattern;
    Lines expected;
  } cases[] = {
      {"  abc  ", "^abc$", {}},  // not trimmed here
      {"a1b22c333", "\\d+", {"1", "22", "333"}},
      {"a1b22", "x&&&\\d", {"1", "2", "2"}},
      {"a1b22", "\\d{2}&&&\\d", {"22"}},
      {"1&&&y 2", "x&&&\\d&&&y", {"1&&&y"}},  // the rest is one pattern
      {"1a2a3", "(?<=\\d)a", {"a", "a"}},     // look-behind sees the previous match
      {"张三,李四,王五", "[^,]+", {"张三", "李四", "王五"}},
      {"bbb", "a*", {}},
  };
  for (const Case& c : cases) {
    Lines result{"old"};
    MatList(c.subject, c.pattern, 0, 0, 1, {}, result);
    EXPECT_EQ(result, c.expected) << c.subject << " ~ " << c.pattern;
  }
}

TEST(MatList, WalksSourceLines) {
  const Lines source{"a1", "b2", "c3", "d4", "e5", "f6"};
  struct Case {
    int start, step;
    Lines expected;
  } cases[] = {
      {-1, 0, {"1", "2", "3", "4", "5", "6"}},
      {1, 2, {"2", "4", "6"}},
      {0, 4, {"1"}},  // 6 div 4 = one line
      {4, 2, {"5"}},  // stops at the last line
      {9, 1, {}},
      {0, 0, {}},     // no step, no lines
      {0, -3, {}},
  };
  for (const Case& c : cases) {
    Lines result{"old"};
    MatList("", "\\d", 0, c.start, c.step, source, result);
    EXPECT_EQ(result, c.expected) << c.start << "/" << c.step;
  }
  Lines result{"x1", "y", " z3 "};
  MatList("", "\\d|z", 0, -1, 1, result, result);  // source and result are one list
  EXPECT_EQ(result, (Lines{"1", "", "z"}));
  MatList("", "", 0, -1, 1, source, result);
  EXPECT_EQ(result, (Lines{"1", "", "z"}));  // an empty pattern changes nothing
}

TEST(RepStr, ReplacesEveryMatch) {
  struct Case {
    std::string subject, replacement, pattern;
    TRegExOptions options;
    std::string expected;
  } cases[] = {
      {"  a1b2  ", "#", "\\d", 0, "a#b#"},
      {"abc", "x", "", 0, ""},          // an empty pattern gives empty, not the subject
      {"  abc  ", "x", "z", 0, "abc"},  // no match: the trimmed subject
      {"a1b2", "", "\\d", 0, "ab"},
      {"aAa", "-", "a", preCaseLess, "---"},
      {"  a1b2  ", "", "\\d&&&b", 0, "a"},
      {" x a ", "", "x&&&^a", 0, ""},  // trimmed again between the two patterns
      {"收货人：张三", "姓名:", "收货人：", 0, "姓名:张三"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepStr(c.subject, c.replacement, c.pattern, c.options), c.expected)
        << c.subject << " ~ " << c.pattern << " -> " << c.replacement;
  }
}

// The page tidying: line-edge white space, then line feeds, removed.
TEST(RepStr, TidyingPassesJoinLines) {
  std::string once = RepStr("  a  \r\n  b\tc  \r\n", "", "(^[\\s]*)|([\\s]*$)", preMultiLine);
  EXPECT_EQ(RepStr(once, "", "(\\n)", preMultiLine), "ab\tc");
}

TEST(RepStr, ReplacementForms) {
  const std::string names = "(?<first>\\w+) (?<last>\\w+)";
  const std::string ten = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)";
  struct Case {
    std::string subject, pattern, replacement, expected;
  } cases[] = {
      {"John Smith", names, "$2 $1", "Smith John"},
      {"John Smith", names, "\\2,\\1", "Smith,John"},
      {"John Smith", names, "${2}-${1}", "Smith-John"},
      {"John Smith", names, "${last} \\g<first>", "Smith John"},
      {"John Smith", names, "\\g<2>", "Smith"},
      {"John Smith", names, "[$0|\\0]", "[John Smith|John Smith]"},
      {"John Smith", names, "$$1 \\$1 \\\\1", "$1 $1 \\1"},
      {"John Smith", names, "${nope}$7.", "."},  // groups the pattern lacks insert nothing
      {"John Smith", names, "$ \\x $", "$ \\x $"},
      {"John Smith", names, "${1", "${1"},
      {"abcdefghij", ten, "$10", "j"},
      {"ab", "(a)(b)", "$10", "a0"},  // two digits only when there are that many groups
      {"ab", "(a)(b)", "$21", "b1"},
      {"xz", "x(y)?(z)", "[$1|$2]", "[|z]"},
      {"hello world", "(\\w+)", "\\U$1", "HELLO WORLD"},
      {"HeLLo", "(\\w+)", "\\L\\1", "hello"},
      {"hELLO", "(\\w+)", "\\F${1}", "Hello"},
      {"hello big world", "(.+)", "\\I$1", "Hello Big World"},
      {"ab", "(a)", "\\Ux", "\\Uxb"},  // no group after the case change: kept as text
      {"收货", "(收)(货)", "$2$1", "货收"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepStr(c.subject, c.replacement, c.pattern, 0), c.expected)
        << c.subject << " ~ " << c.pattern << " -> " << c.replacement;
  }
}

TEST(RepList, SubjectOrWalk) {
  Lines result{"old"};
  RepList("  a1  ", "#", "\\d", 0, -1, 1, {"x1"}, result);
  EXPECT_EQ(result, (Lines{"a#"}));
  RepList("", "#", "\\d", 0, 0, 2, {" a1 ", "b2", "c3", "d4", "e5"}, result);
  EXPECT_EQ(result, (Lines{"a#", "c#"}));  // 5 div 2 = two lines
  RepList("", "#", "", 0, -1, 1, {"x1"}, result);
  EXPECT_EQ(result, (Lines{"a#", "c#"}));
}

TEST(SplStr, PiecesCountsAndPadding) {
  struct Case {
    std::string subject, separator;
    int count;
    Lines expected;
  } cases[] = {
      {"a,b,c,d", ",", 3, {"a", "b", "c,d"}},
      {"a,b,c,d", ",", 6, {"a", "b", "c", "d", "", ""}},
      {"a,b,c,d", ",", 1, {"a,b,c,d"}},
      {"a,b,c,d", ",", 0, {"a", "b", "c", "d"}},
      {"a,b,c,d", ",", -2, {"a", "b", "c", "d"}},
      {"  a,,b,  ", ",", 0, {"a", "", "b", ""}},
      {"abc", ",", 3, {"abc", "", ""}},
      {"", ",", 2, {"", ""}},
      {"a&&&b", "&&&", 0, {"a", "b"}},  // no alternatives when splitting
      {"张三  李四 王五", "\\s+", 0, {"张三", "李四", "王五"}},
  };
  for (const Case& c : cases) {
    Lines list{"old"};
    SplStr(c.subject, c.separator, 0, c.count, list);
    EXPECT_EQ(list, c.expected) << c.subject << " / " << c.separator << " / " << c.count;
  }
  Lines list{"old"};
  SplStr("a,b", "", 0, 0, list);
  EXPECT_EQ(list, (Lines{"old"}));
}

TEST(SplList, SubjectPadsWalkDoesNot) {
  Lines result{"old"};
  SplList(" a,b ", ",", 0, 4, -1, 1, {"x"}, result);
  EXPECT_EQ(result, (Lines{"a", "b", "", ""}));
  SplList("", ",", 0, 4, -1, 1, {" a,b ", "c"}, result);
  EXPECT_EQ(result, (Lines{" a", "b ", "c"}));
  SplList("", ",", 0, 2, 1, 1, {"x,y", "a,b,c", "d"}, result);
  EXPECT_EQ(result, (Lines{"a", "b,c", "d"}));
  SplList("", "", 0, 2, -1, 1, {"p,q"}, result);
  EXPECT_EQ(result, (Lines{"a", "b,c", "d"}));
}

TEST(IFMatList, ConditionalMatches) {
  const Lines source{"价格:12元", "备注", "数量:3"};
  Lines result{"old"};
  IFMatList("\\d", "\\d+", 0, -1, 1, source, result);
  EXPECT_EQ(result, (Lines{"12", "备注", "3"}));
  IFMatList("", "\\d+", 0, -1, 1, source, result);
  EXPECT_EQ(result, source);  // an empty condition never holds
  IFMatList("x&&&数量", "\\d+", 0, 1, 2, source, result);
  EXPECT_EQ(result, (Lines{"备注"}));
  IFMatList("\\d", "", 0, -1, 1, source, result);
  EXPECT_EQ(result, (Lines{"备注"}));
}

TEST(RegexErrors, ComponentMessages) {
  struct Case {
    std::string pattern;
    std::string message;
  } cases[] = {
      {"a(", "TPerlRegEx.Compile() - Error in regex at offset 2: missing closing parenthesis"},
      {"[a", "TPerlRegEx.Compile() - Error in regex at offset 2: missing terminating ] for character class"},
      {"x&&&", "TPerlRegEx.Compile() - Please specify a regular expression in RegEx first"},
      {"&&&x", "TPerlRegEx.Compile() - Please specify a regular expression in RegEx first"},
  };
  for (const Case& c : cases) {
    try {
      MatBool("abc", c.pattern, 0);
      ADD_FAILURE() << c.pattern << " did not raise";
    } catch (const ERegExError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.pattern;
    }
  }
  Lines result{"kept"};
  EXPECT_THROW(MatList("abc", "(", 0, -1, 1, {}, result), ERegExError);
  EXPECT_EQ(result, (Lines{"kept"}));
  EXPECT_THROW(RepStr("abc", "", "a&&&", 0), ERegExError);  // reached after the first
  EXPECT_EQ(RepStr("abc", "", "q&&&b", 0), "ac");
}

TEST(RegexErrors, HostileInputNeverCrashes) {
  // Bytes that are not UTF-8 never match, and the rest of the text still does.
  EXPECT_TRUE(MatBool("\xFF\xFE" "abc", "abc", 0));
  EXPECT_EQ(MatStr("\xFF" "a\xC3", ".+", 0), "a");
  EXPECT_EQ(MatStr("\xFF收货人：张三", "(?<=收货人：)\\S+", 0), "张三");
  Lines pieces;
  SplStr("a\xFF,b", ",", 0, 0, pieces);
  EXPECT_EQ(pieces, (Lines{"a\xFF", "b"}));
  // Runaway backtracking stops at the match limit with an error, not a hang.
  EXPECT_THROW(MatBool(std::string(40, 'a') + "b", "^(a+)+$", 0), ERegExError);
}

// The match limit counts per start position; back-reference patterns get one
// budget for the whole search, so a long page cannot hold a collection for
// minutes, while ordinary back-reference matches are unaffected.
TEST(RegexErrors, BackReferenceSearchesHaveOneBudget) {
  const std::string page(100000, 'a');
  EXPECT_THROW(MatBool(page, "(\\w+)\\s\\1", 0), ERegExError);
  EXPECT_THROW(MatBool(std::string(5000, 'a'), "(a+)\\1(?:b|c)", 0), ERegExError);
  EXPECT_EQ(MatStr("说 hello hello 了", "(\\w+) \\1", 0), "hello hello");
  EXPECT_EQ(RepStr("<b>x</b><i>y</i>", "[$2]", "<(\\w)>(.*?)</\\1>", 0), "[x][y]");
  EXPECT_TRUE(MatBool(page + "好好", "(好)\\1", 0));
}

// A page long enough to overflow the JIT's stack is matched by the interpreter.
TEST(RegexErrors, LongPagesBeyondTheJitStackStillMatch) {
  std::string page;
  for (int i = 0; i < 20000; ++i) page += "ab";
  page += "c";
  EXPECT_EQ(MatStr(page, "(a|b)*c", 0).size(), page.size());
  EXPECT_EQ(RepStr(page, "<$1>", "(a|b)*c", 0), "<b>");
}

TEST(RegexCache, ManyPatternsKeepTheirResults) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 400; ++i) {
      std::string n = std::to_string(i);
      ASSERT_EQ(MatStr("k" + n + "=v" + n, "(?<=k" + n + "=)\\w+", 0), "v" + n);
    }
  }
}

}  // namespace
}  // namespace quillo
