// The distributor list reader on hand-written pages of both markups.
#include "integration/browser/DistributorList.h"

#include <gtest/gtest.h>

#include "core/text/PageTidy.h"
#include "integration/browser/DistributorPages.h"

namespace quillo {
namespace {

using testing::DistributorListPage;
using testing::TPurchaseOrder;

class DistributorListTest : public ::testing::TestWithParam<bool> {
 protected:
  std::string Page(const std::vector<TPurchaseOrder>& orders, int page, int next) const {
    return ZLHTMLStr(DistributorListPage(orders, GetParam(), page, next), false);
  }
};

TEST_P(DistributorListTest, OrdersNumbersAndIcons) {
  const std::string page = Page({{"5566778801", "F1001", "2"}, {"5566778802", "F1002", ""}, {"5566778803", "F1003", "5"}},
                                2, 3);
  const TDistributorPage lists = ReadDistributorPage(page);
  EXPECT_EQ(lists.OrderIds, (std::vector<std::string>{"5566778801", "5566778802", "5566778803"}));
  EXPECT_EQ(lists.DisplayNumbers, (std::vector<std::string>{"F1001", "F1002", "F1003"}));
  // Icons are listed as they appear: an order without one shifts the rest.
  EXPECT_EQ(lists.MemoIcons, (std::vector<std::string>{"2", "5"}));
  EXPECT_EQ(DistributorNick(page), "供货商甲");
}

TEST_P(DistributorListTest, PageNumbers) {
  struct {
    int page, next;
  } cases[] = {{2, 3}, {1, 0}, {0, 0}, {0, 4}};
  for (const auto& c : cases) {
    const TDistributorPages pages = ReadDistributorPages(Page({{"1", "F1", ""}}, c.page, c.next));
    EXPECT_EQ(pages.Current, c.page);
    EXPECT_EQ(pages.Next, c.next);
  }
  // A value that is no number counts as none.
  EXPECT_EQ(ReadDistributorPages("<input name=\"pageNum\" value=\"abc\"><input>").Current, 0);
}

INSTANTIATE_TEST_SUITE_P(BothMarkups, DistributorListTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "IE8" : "IE9"); });

}  // namespace
}  // namespace quillo
