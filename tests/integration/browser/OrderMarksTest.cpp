// The marks the order runs read off a list page: service-name patterns,
// flag colours and refund ids counted down to their order id.
#include "integration/browser/OrderMarks.h"

#include <gtest/gtest.h>

#include "core/text/RegexFunctions.h"

namespace quillo {
namespace {

// Without keep, the markers sit in a lookbehind and a lookahead, so a match is only the text
// between them. With keep, they are part of the match, and the lazy .*? is used only when both
// markers are given. Special characters in markers are escaped.
TEST(MarkerPatternTest, BuildsFindingAndCoveringPatterns) {
  struct Case {
    const char* start;
    const char* end;
    bool keep;
    const char* pattern;
  };
  const Case cases[] = {
      {"[", "]", false, "(?<=\\[).*(?=])"}, {"[", "]", true, "\\[.*?]"},
      {"", "", false, ".*"},                {"", "", true, ".*"},
      {"客服:", "", false, "(?<=客服:).*"}, {"客服:", "", true, "客服:.*"},
      {"", "#", false, ".*(?=#)"},          {"", "#", true, ".*#"},
      {"a&&&b", "", true, "a\\&\\&\\&b.*"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkerPattern(c.start, c.end, c.keep), c.pattern) << c.start << " " << c.end << " " << c.keep;
  EXPECT_EQ(GetCJKF("(", ")", false), MarkerPattern("(", ")", false));
}

// The escaped point matches only a point, so the A and B around the name do not count as markers.
TEST(MarkerPatternTest, APointMarkerMatchesOnlyAPoint) {
  EXPECT_EQ(MatStr("x.小王.y", MarkerPattern(".", ".", false), preSingleLine), "小王");
  EXPECT_EQ(MatStr("xA小王By", MarkerPattern(".", ".", false), preSingleLine), "");
}

TEST(ServiceNameTest, CutsTheNameAndRemovesTheMarkedParts) {
  // The name runs from the first start marker to the last end marker, and the memo is the rest,
  // trimmed.
  TServiceName s = SplitServiceName("  请发顺丰[小王]，谢谢[备注2]  ", "[", "]");
  EXPECT_EQ(s.Name, "小王]，谢谢[备注2");  // between the first "[" and the last "]"
  EXPECT_EQ(s.Memo, "请发顺丰，谢谢");

  s = SplitServiceName(" 整个备注都是客服名 ", "", "");
  EXPECT_EQ(s.Name, "整个备注都是客服名");
  EXPECT_EQ(s.Memo, "");

  s = SplitServiceName("没有标记", "[", "]");
  EXPECT_EQ(s.Name, "");
  EXPECT_EQ(s.Memo, "没有标记");

  // 20 Chinese characters are 40 GBK bytes: the name keeps the first 16 whole ones.
  s = SplitServiceName("一二三四五六七八九十一二三四五六七八九十", "", "");
  EXPECT_EQ(s.Name, "一二三四五六七八九十一二三四五六");
}

// The sold-items table reads offsets 140, 100 and 80, and the distributor table reads 2. The
// offset is trimmed, and an unknown offset gives an empty colour.
TEST(FlagColourTest, ReadsBothTables) {
  EXPECT_EQ(FlagColour("140", TFlagSource::SoldItems), "黄");
  EXPECT_EQ(FlagColour(" 100 ", TFlagSource::SoldItems), "红");
  EXPECT_EQ(FlagColour("80", TFlagSource::SoldItems), "紫");
  EXPECT_EQ(FlagColour("", TFlagSource::SoldItems), "");
  EXPECT_EQ(FlagColour("2", TFlagSource::SoldItems), "");
  EXPECT_EQ(FlagColour("2", TFlagSource::Distributor), "黄");
  EXPECT_EQ(FlagColour("140", TFlagSource::Distributor), "");
}

TEST(GetOrdIDTest, CountsThe11thAnd12thDigitsDown) {
  EXPECT_EQ(GetOrdID("1234567890151234"), "1234567890141234");
  EXPECT_EQ(GetOrdID("1234567890101234"), "1234567890091234");
  EXPECT_EQ(GetOrdID("123456789015123456789"), "1234567890141234");  // past 16 dropped
  // Twelve digits are enough. Fewer, a non-digit or 00 in those places give no id.
  EXPECT_EQ(GetOrdID("123456789015"), "123456789014");
  EXPECT_EQ(GetOrdID("12345678901"), std::nullopt);   // too short
  EXPECT_EQ(GetOrdID("1234567890a51234"), std::nullopt);
  EXPECT_EQ(GetOrdID("1234567890001234"), std::nullopt);  // nothing below 00
}

}  // namespace
}  // namespace quillo
