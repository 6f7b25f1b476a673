/*
 * Checks PreviewState, which tracks the current page, zoom and find position over a prepared
 * report given by pointer. Navigation stays within the pages. Zoom text and steps set a percentage
 * that Scale turns into pixels per millimetre. FindNext searches item lines page by page and wraps
 * round.
 */
#include "report/PreviewState.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TPreparedReport ThreePages() {
  TPreparedReport report;
  const std::vector<std::vector<std::string>> texts = {{"Alpha", "收件人"}, {"beta", "上海市浦东", "新区"}, {"ALPHA"}};
  for (const auto& page : texts) {
    TPreparedPage p;
    for (const auto& t : page) {
      TPreparedItem item;
      item.lines = {t};
      p.items.push_back(item);
    }
    report.Pages().push_back(p);
  }
  // A wrapped text is found across its lines.
  report.Pages()[1].items[1].lines = {"上海市浦", "东"};
  return report;
}

TEST(PreviewStateTest, NavigatesWithinThePagesAndLabelsThem) {
  const TPreparedReport report = ThreePages();
  PreviewState state(&report);
  EXPECT_EQ(state.PageLabel(), "第 1 页 / 共 3 页");
  // Prior on the first page and Next on the last stay put. GoTo refuses text that is not a number
  // but clamps 99 to the last page.
  state.Prior();
  EXPECT_EQ(state.Page(), 0);
  state.Last();
  state.Next();
  EXPECT_EQ(state.Page(), 2);
  EXPECT_TRUE(state.GoTo("2"));
  EXPECT_EQ(state.PageLabel(), "第 2 页 / 共 3 页");
  EXPECT_FALSE(state.GoTo("x"));
  EXPECT_TRUE(state.GoTo("99"));
  EXPECT_EQ(state.Page(), 2);
  PreviewState empty;
  EXPECT_EQ(empty.PageLabel(), "第 0 页 / 共 0 页");
}

TEST(PreviewStateTest, ZoomChoicesTypedPercentagesAndScale) {
  PreviewState state;
  TPreparedPage page;  // 210 x 297
  // A default page is 210 x 297, so in a 420 x 297 window the whole page fits at min(420/210,
  // 297/297) = 1, while page width gives 420/210 = 2.
  EXPECT_DOUBLE_EQ(state.Scale(page, 420, 297, 96), 1.0);  // whole page: the height limits
  ASSERT_TRUE(state.SetZoomText("页宽"));
  EXPECT_DOUBLE_EQ(state.Scale(page, 420, 297, 96), 2.0);
  ASSERT_TRUE(state.SetZoomText("200%"));
  EXPECT_NEAR(state.Scale(page, 1, 1, 96), 2 * 96 / 25.4, 1e-9);
  EXPECT_EQ(state.ZoomText(), "200%");
  EXPECT_FALSE(state.SetZoomText("big"));
  EXPECT_EQ(state.ZoomText(), "200%");
  state.ZoomBy(1, 203);
  EXPECT_EQ(state.ZoomPercent(), 210);
  state.ZoomBy(-100, 100);
  EXPECT_EQ(state.ZoomPercent(), PreviewState::kMinZoom);
}

TEST(PreviewStateTest, FindGoesFromHitToHitAcrossPagesIgnoringLatinCase) {
  const TPreparedReport report = ThreePages();
  PreviewState state(&report);
  ASSERT_TRUE(state.FindNext("alpha"));
  EXPECT_EQ(state.Hit(), (TPreviewHit{0, 0}));
  ASSERT_TRUE(state.FindNext("alpha"));
  EXPECT_EQ(state.Hit(), (TPreviewHit{2, 0}));
  EXPECT_EQ(state.Page(), 2);
  ASSERT_TRUE(state.FindNext("alpha"));  // wraps round
  EXPECT_EQ(state.Hit(), (TPreviewHit{0, 0}));
  ASSERT_TRUE(state.FindNext("浦东"));
  EXPECT_EQ(state.Hit(), (TPreviewHit{1, 1}));
  // A miss clears the hit but leaves the page where the last hit put it.
  EXPECT_FALSE(state.FindNext("nowhere"));
  EXPECT_EQ(state.Hit(), TPreviewHit{});
  EXPECT_EQ(state.Page(), 1);
}

}  // namespace
}  // namespace quillo
