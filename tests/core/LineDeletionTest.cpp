#include "core/text/LineDeletion.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

using Lines = std::vector<std::string>;

TEST(LineDeletion, MatchingLinesAreNumberedHighestFirstAndDeleted) {
  Lines list = {"a", "b", "a"};
  const std::string numbers = GetDelLine(list, "a");
  EXPECT_EQ(numbers, "2#0#");
  DelListLine(list, numbers);
  EXPECT_EQ(list, Lines{"b"});
}

TEST(LineDeletion, PatternsMatchTrimmedLinesAcrossBreaksAndAlternatives) {
  const Lines list = {"  x  ", "a\nb", "c", ""};
  EXPECT_EQ(GetDelLine(list, "^x$"), "0#");
  EXPECT_EQ(GetDelLine(list, "a.b"), "1#");  // the single-line flag lets . take the break
  EXPECT_EQ(GetDelLine(list, "q&&&c"), "2#");
  EXPECT_EQ(GetDelLine(list, ""), "");
  EXPECT_EQ(GetDelLine({}, "a"), "");
}

TEST(LineDeletion, NumbersThatDoNotReadOrNameNoLineDeleteNothing) {
  struct Case {
    const char* numbers;
    Lines expected;
  };
  const Case cases[] = {
      {"x#", {"l0", "l1", "l2"}},
      {"-1#3#99#", {"l0", "l1", "l2"}},
      {"1", {"l0", "l1", "l2"}},     // no "#": nothing before one
      {"1#2", {"l0", "l2"}},         // text after the last "#" is ignored
      {"0#0#", {"l2"}},              // in the order given, each on the list as it then is
      {"0#2#", {"l1", "l2"}},        // line 2 is gone by the time it is read
      {"", {"l0", "l1", "l2"}},
  };
  for (const Case& c : cases) {
    Lines list = {"l0", "l1", "l2"};
    DelListLine(list, c.numbers);
    EXPECT_EQ(list, c.expected) << c.numbers;
  }
}

TEST(LineDeletion, RangeCodesDeleteFromTheTrimmedList) {
  struct Case {
    const char* code;
    Lines expected;
  };
  const Case cases[] = {
      {"FF2", {"c", "d"}},   {"LL1", {"a", "b", "c"}}, {"NN2:3", {"a", "d"}},
      {"NN3:9", {"a", "b"}}, {"MM1:1", {"a", "d"}},    {"XX", {"b", "c", "d"}},
      {"FF0", {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    // Blank lines at the ends drop out and the outer lines lose their blanks.
    Lines list = {"", " a", "b", "c", "d ", "  "};
    DelListLineFW(list, c.code);
    EXPECT_EQ(list, c.expected) << c.code;
  }
  Lines empty;
  DelListLineFW(empty, "FF1");
  EXPECT_EQ(empty, Lines{});
}

}  // namespace
}  // namespace quillo
