// The lists the download reads off a sold-items list page, in both markups:
// ids of the orders with a ship button, deal times, nicks, states,
// freights, amounts paid, cash-on-delivery ids, flag offsets and refund
// ids; then the steps that take orders out of them, and the retry line.
#include "integration/browser/DownDDLists.h"

#include <gtest/gtest.h>

#include "core/text/PageTidy.h"
#include "integration/collection/MarketplaceFixture.h"
#include "support/DownloadListPages.h"

namespace quillo {
namespace {

using testing::TDownloadOrder;

std::vector<TDownloadOrder> ThreeOrders() {
  return {TDownloadOrder{.Id = "2026121001010001", .DealTime = "2026-12-10 09:30:00", .Nick = "tb甲",
                     .State = "买家已付款", .Freight = "10.00", .Amount = "190.00", .FlagOffset = "140",
                     .RefundId = "2026121001050001"},
          TDownloadOrder{.Id = "2026121001010002", .Nick = "tb乙", .Freight = "0.00", .Amount = "99.00", .Cod = true},
          TDownloadOrder{.Id = "2026121001010003", .Nick = "tb丙", .Ship = false},
          TDownloadOrder{.Id = "2026121001010004", .Nick = "tb丁", .State = "卖家已发货", .Amount = "1,288.50",
                     .MallOrder = true}};
}

// The page as the window reads it: tidied, in the new markup or as an older
// browser serializes it.
std::string Tidied(const std::string& body, bool upperCase) {
  const std::string capture = "line\n" + body;
  const std::string page = upperCase ? collecttest::UpperCaseTwin(capture) : capture;
  return ZLHTMLStr(page.substr(page.find('\n') + 1), false);
}

TEST(DownDDListsTest, ReadsEveryListInBothMarkups) {
  const std::string body = testing::DownloadListPage("小店主", 1, ThreeOrders(), "");
  for (bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "upper case" : "lower case");
    const TDownDDLists lists = ReadDownDDLists(Tidied(body, upper), upper);
    using V = std::vector<std::string>;
    EXPECT_EQ(lists.Ids, (V{"2026121001010001", "2026121001010002", "", "2026121001010004"}));
    EXPECT_EQ(lists.DealTimes, (V{"2026-12-10 09:30:00", "2026-12-10 09:30:00", "", "2026-12-10 09:30:00"}));
    EXPECT_EQ(lists.Nicks, (V{"tb甲", "tb乙", "tb丙", "tb丁"}));
    EXPECT_EQ(lists.States, (V{"买家已付款", "买家已付款", "", "卖家已发货"}));
    EXPECT_EQ(lists.Freights, (V{"10.00", "0.00", "", "10.00"}));
    EXPECT_EQ(lists.Amounts, (V{"190.00", "99.00", "", "1,288.50"}));
    EXPECT_EQ(lists.CodIds, (V{"", "2026121001010002", "", ""}));
    EXPECT_EQ(lists.Flags, (V{"140", "", "", ""}));
    EXPECT_EQ(lists.RefundIds, (V{"2026121001050001"}));
  }
}

}  // namespace
}  // namespace quillo
