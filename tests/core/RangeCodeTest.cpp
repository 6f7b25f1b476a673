// Line-range codes on five lines, and the value of a range of a list.
#include <gtest/gtest.h>

#include "core/text/RangeCode.h"

namespace quillo {
namespace {

TEST(RangeCode, SelectsTheLinesOfEachCode) {
  const std::vector<std::string> five = {"l0", "l1", "l2", "l3", "l4"};
  struct Case {
    const char* code;
    std::string value;
  } cases[] = {
      {"FF2", "l0l1"},   {"FF0", ""},         {"FFx", ""},          {"FF9", "l0l1l2l3l4"},
      {"FL2", "l0l1l2"}, {"FL5", ""},         {"LL2", "l3l4"},      {"LL9", "l0l1l2l3l4"},
      {"NN2:3", "l1l2"}, {"NN0:1", "l0"},     {"NN3", ""},          {"NN4:9", "l3l4"},
      {"MM1:1", "l1l2l3"}, {"MM0:0", "l0l1l2l3l4"}, {"LC3:1", "l2l3"}, {"LC1:0", ""},
      {"XX", "l0"},      {"", "l0"},          {"aFF2", ""},  // FF, but its number starts at the third character: "F2" reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GetHBValue(c.code, five), c.value);
  }
  EXPECT_EQ(GetHBValue("XX", {}), "");
}

TEST(RangeCode, TheListIsTrimmedAsOneTextFirst) {
  const std::vector<std::string> list = {"", "  ", " a ", " b ", "c ", "\t"};
  EXPECT_EQ(TrimmedLines(list), (std::vector<std::string>{"a ", " b ", "c"}));
  EXPECT_EQ(GetHBValue("LL1", list), "c");
  EXPECT_EQ(GetHBValue("FF2", list), "ab");  // each line of the range trimmed too
  EXPECT_EQ(RangeCodeLines("NN0:2", 5).First, 0);  // a first line below 0 counts from 0
}

}  // namespace
}  // namespace quillo
