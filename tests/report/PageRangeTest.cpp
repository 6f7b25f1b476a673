/*
 * Checks that ParsePageRange turns page text into zero-based page indexes, sorted and without
 * duplicates, plus a canonical 1-based range, or refuses it with a message.
 */
#include "report/PageRange.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(PageRangeTest, ReadsRangesAndRefusesWhatNamesNoPage) {
  struct Case {
    const char* text;
    int pages;
    bool ok;
    std::vector<int> chosen;
    const char* range;
  };
  // An open end runs to the last page, so " 2- " of 5 gives 2-5, and 3,1,2,3 merges to 1-3. Zero,
  // reversed, out-of-range, empty or malformed text fails.
  const Case cases[] = {
      {"1,3-5", 6, true, {0, 2, 3, 4}, "1,3-5"},
      {" 2- ", 5, true, {1, 2, 3, 4}, "2-5"},
      {"3,1,2,3", 4, true, {0, 1, 2}, "1-3"},
      {"4", 4, true, {3}, "4"},
      {"0", 4, false, {}, ""},
      {"5-3", 6, false, {}, ""},
      {"abc", 4, false, {}, ""},
      {"1,", 4, false, {}, ""},
      {"-2", 4, false, {}, ""},
      {"2-7", 4, false, {}, ""},
      {"9", 4, false, {}, ""},
      {"", 4, false, {}, ""},
      {"1234567", 4, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TPageRange range = ParsePageRange(c.text, c.pages);
    EXPECT_EQ(range.ok, c.ok);
    EXPECT_EQ(range.pages, c.chosen);
    EXPECT_EQ(range.range, c.range);
    EXPECT_EQ(range.error.empty(), c.ok);
  }
  EXPECT_NE(ParsePageRange("2-7", 4).error.find("共 4 页"), std::string::npos);
}

}  // namespace
}  // namespace quillo
