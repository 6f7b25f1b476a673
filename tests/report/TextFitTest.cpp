// A text object's content fitted to its box with the fixed-advance
// measurer (ASCII half an em, Chinese a full em, lines 1.2 em apart): lines
// past the box are dropped, unwrapped lines cut at the right edge, a cut text
// ends with "…" (and the count of its lines not shown), shrinking stops at
// the largest half point that fits or at the object's smallest size.
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "report/ObjectItems.h"

namespace quillo {
namespace {

using reporttest::Text;

constexpr const char* kSevenLines = "一\n二\n三\n四\n五\n六\n七";

struct Case {
  const char* what;
  std::string text;
  double w, h;
  bool wrap, stretch, shrink;
  double shrinkMin;
  int rotation;
  double size;                     // font size after fitting
  std::vector<std::string> lines;  // the lines kept
};

TEST(TextFit, LinesStayInsideTheBoxAndShrinkStopsWhereAsked) {
  const Case cases[] = {
      {"lines past the bottom are dropped and counted", kSevenLines, 20, 13, true, false, false, 4, 0, 10,
       {"一", "二", "三…还有4行"}},
      {"a stretching text keeps them all", kSevenLines, 20, 13, true, true, false, 4, 0, 10,
       {"一", "二", "三", "四", "五", "六", "七"}},
      {"an unwrapped line is cut at the right edge", "ABCDEFGHIJ", 10, 5, false, false, false, 4, 0, 10, {"ABC…"}},
      {"a wrapped line's dropped end is marked", "一二三四五六七八", 10, 9, true, false, false, 4, 0, 10,
       {"一二", "三…"}},
      {"dropped blank lines are no loss", "一\n二\n\n \n", 20, 9, true, false, false, 4, 0, 10, {"一", "二"}},
      {"a box too narrow for the count keeps the plain mark", "一\nABCDEFGHIJ\n三", 10, 9, false, false, false, 4,
       0, 10, {"一", "ABC…"}},
      {"shrinking finds the largest half point that fits", kSevenLines, 20, 13, true, false, true, 4, 0, 4,
       {"一", "二", "三", "四", "五", "六", "七"}},
      {"shrinking stops at the smallest size the object allows", kSevenLines, 20, 13, true, false, true, 6, 0, 6,
       {"一", "二", "三", "四", "五…还有2行"}},
      {"a wide line shrinks until it fits across", "ABCDEFGHIJ", 10, 10, false, false, true, 4, 0, 5.5,
       {"ABCDEFGHIJ"}},
      {"text that fits keeps its size", "AB", 10, 10, false, false, true, 4, 0, 10, {"AB"}},
      {"a turned text stacks its lines across the width", kSevenLines, 9, 40, true, false, false, 4, 90, 10,
       {"一", "二…还有5行"}},
      {"a box lower than a line keeps its first line", "一二", 20, 2, true, false, false, 4, 0, 10, {"一二"}},
  };
  TFixedAdvanceMeasurer measurer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReportObject o = Text("T", 0, 0, c.w, c.h, "");
    o.font.size = 10;
    o.wrap = c.wrap;
    o.stretch = c.stretch;
    o.shrinkToFit = c.shrink;
    o.shrinkMinSize = c.shrinkMin;
    o.rotation = c.rotation;
    const TFittedText fit = FitText(measurer, o, c.text);
    EXPECT_DOUBLE_EQ(fit.font.size, c.size);
    EXPECT_EQ(fit.lines, c.lines);
    EXPECT_DOUBLE_EQ(fit.lineHeight, measurer.LineHeight(fit.font));
  }
}

TEST(TextFit, AHugeTextIsBrokenOnlyAsFarAsTheBoxReaches) {
  std::string huge;
  for (int i = 0; i < 200000; ++i) huge += "货";  // 600 kB, no line break
  TReportObject o = Text("T", 0, 0, 40, 20, "");
  o.shrinkToFit = true;
  TFixedAdvanceMeasurer measurer;
  const TFittedText fit = FitText(measurer, o, huge);
  EXPECT_DOUBLE_EQ(fit.font.size, kDefaultShrinkMinSize);
  const double bottom = double(fit.lines.size()) * fit.lineHeight;
  EXPECT_LE(bottom, 20.0);
  EXPECT_GT(bottom + fit.lineHeight, 20.0);  // as many lines as fit
  o.wrap = false;
  o.stretch = true;
  const TFittedText twoLines = FitText(measurer, o, huge + "\n" + huge);
  ASSERT_EQ(twoLines.lines.size(), 2u);
  EXPECT_LE(measurer.TextWidth(twoLines.font, twoLines.lines[1]), 40.0);
  o.wrap = true;
  o.shrinkToFit = false;
  EXPECT_EQ(FitText(measurer, o, huge).lines.size(), kMaxTextLines);
}

}  // namespace
}  // namespace quillo
