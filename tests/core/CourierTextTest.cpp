/*
 * Checks the courier text helpers: GetFGStr returns the text before the first separator,
 * FirstNonEmpty picks its first argument unless it is empty, GetMDDStr removes one leading "-",
 * and CourierGoodsName returns a fixed name whatever the input.
 */
#include "core/text/CourierText.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(CourierText, FirstOrderIdDestinationMarkAndFallbacks) {
  struct Case {
    std::string text, separator, expected;
  };
  for (const Case& c : {Case{"1001;1002", ";", "1001"}, Case{"1001", ";", "1001"},
                        Case{";1002", ";", ""}, Case{"", ";", ""}, Case{"a##b##c", "##", "a"}}) {
    EXPECT_EQ(GetFGStr(c.text, c.separator), c.expected) << c.text;
  }
  EXPECT_EQ(FirstNonEmpty("", "b"), "b");
  EXPECT_EQ(FirstNonEmpty(" ", "b"), " ");  // a blank is not empty
  EXPECT_EQ(FirstNonEmpty("a", "b"), "a");
  EXPECT_EQ(GetMDDStr("--上海-浦东"), "-上海-浦东");  // only the first leading "-"
  EXPECT_EQ(GetMDDStr("上海-浦东"), "上海-浦东");
  EXPECT_EQ(GetMDDStr(""), "");
  EXPECT_EQ(CourierGoodsName("红色连衣裙 x2"), "商品");
}

}  // namespace
}  // namespace quillo
