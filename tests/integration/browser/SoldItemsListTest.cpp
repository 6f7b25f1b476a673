// The sold-items list reader on hand-written pages of both markups: one
// table of expectations, read through the same tidying the program applies.
#include "integration/browser/SoldItemsList.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/datamodule/MarketHosts.h"
#include "core/text/PageTidy.h"
#include "integration/browser/SoldItemsPages.h"
#include "support/TempFolder.h"
#include "support/TestMarketplace.h"

namespace quillo {
namespace {

using testing::SoldItemsPage;
using testing::ThreeOrders;
using testing::TListOrder;

// The settings file is written through a temporary ofstream, which closes at the end of that
// statement, before Load reads it. Load runs while the folder still exists, so every test reads
// pages against the same host list.
TMarketHosts TestHosts() {
  testing::TempFolder folder;
  std::ofstream(folder / "QuilloSet.ini") << testing::TestMarketplace::HostSettings();
  TMarketHosts hosts;
  hosts.Load(folder / "QuilloSet.ini");
  return hosts;
}

// name labels each instantiated test, and ie8 picks the upper-case markup.
struct TMarkupCase {
  const char* name;
  bool ie8;
};

class SoldItemsListTest : public ::testing::TestWithParam<TMarkupCase> {
 protected:
  // Markup and Page both follow the same ie8 parameter, so the reader is always asked for the
  // markup the page was built in.
  TListMarkup Markup() const { return GetParam().ie8 ? TListMarkup::IE8 : TListMarkup::IE9; }
  std::string Page(const std::vector<TListOrder>& orders, int page = 1, bool hasNext = false) const {
    return ZLHTMLStr(SoldItemsPage(orders, GetParam().ie8, page, hasNext), false);
  }
  TMarketHosts hosts = TestHosts();
};

// ThreeOrders gives four blocks, but only the three with a ship button are counted. The second
// order has no flag icon, so an empty string holds its place and FlagNumbers stays aligned with
// OrderIds.
TEST_P(SoldItemsListTest, ThreeShippableOrdersWithTheirMarks) {
  const TSoldItemsPage lists = ReadSoldItemsPage(Page(ThreeOrders()), Markup(), hosts);
  // The fourth block has no ship button and does not count.
  EXPECT_EQ(lists.OrderIds, (std::vector<std::string>{"2041378659012345", "2041378659012399", "2041378659012456"}));
  EXPECT_EQ(lists.FlagNumbers, (std::vector<std::string>{"140", "", "60"}));
  EXPECT_EQ(lists.CashOnDeliveryIds, (std::vector<std::string>{"2041378659012399"}));
  EXPECT_EQ(lists.RefundIds, (std::vector<std::string>{"2041378659012456"}));
  // The cash-on-delivery order's item has no code: its pair goes.
  EXPECT_EQ(lists.SnapshotIds, (std::vector<std::string>{"9001101", "9001103"}));
  EXPECT_EQ(lists.MerchantCodes, (std::vector<std::string>{"TS-001", "MUG-9"}));
  EXPECT_FALSE(lists.Mall);
}

// The ship list keeps one entry per block, empty where no button exists, so both lists share
// indexes. Block 3 still yields its id and its flag 100.
TEST_P(SoldItemsListTest, BlocksAndShipBlocksStayAligned) {
  const std::vector<std::string> blocks = SoldItemsBlocks(Page(ThreeOrders()), Markup());
  ASSERT_EQ(blocks.size(), 4u);
  const std::vector<std::string> ship = ShipBlocks(blocks, Markup());
  ASSERT_EQ(ship.size(), 4u);
  EXPECT_FALSE(ship[0].empty());
  EXPECT_TRUE(ship[3].empty());
  EXPECT_EQ(BlockOrderId(blocks[3], Markup()), "2041378659019999");
  EXPECT_EQ(BlockFlagNumber(blocks[3], Markup()), "100");
}

// With only the first flag set, the cash-on-delivery order 2041378659012399 goes together with its
// empty flag. Setting both flags also removes the refunding order 2041378659012456 and its flag
// 60.
TEST_P(SoldItemsListTest, LeavingOutCashOnDeliveryAndRefundsTakesTheirFlagsAlong) {
  TSoldItemsPage lists = ReadSoldItemsPage(Page(ThreeOrders()), Markup(), hosts);
  TSoldItemsPage onlyCash = lists;
  LeaveOutOrders(onlyCash, true, false);
  EXPECT_EQ(onlyCash.OrderIds, (std::vector<std::string>{"2041378659012345", "2041378659012456"}));
  EXPECT_EQ(onlyCash.FlagNumbers, (std::vector<std::string>{"140", "60"}));
  LeaveOutOrders(lists, true, true);
  EXPECT_EQ(lists.OrderIds, (std::vector<std::string>{"2041378659012345"}));
  EXPECT_EQ(lists.FlagNumbers, (std::vector<std::string>{"140"}));
}

TEST_P(SoldItemsListTest, PageStateAndNextButton) {
  struct {
    int page;
    bool hasNext;
  } cases[] = {{1, true}, {2, false}, {12, true}};
  for (const auto& c : cases) {
    const std::string page = Page(ThreeOrders(), c.page, c.hasNext);
    const TSoldItemsPageState state = ReadSoldItemsPageState(page);
    EXPECT_EQ(state.Page, c.page);
    EXPECT_EQ(state.HasNext, c.hasNext);
    EXPECT_EQ(NextPageButtonClass(page).value_or("none"), "pagination-next");
  }
  // A page with no pagination yields page 0 and no next page. A lone button labelled 上一页 is not
  // taken for the next button.
  const TSoldItemsPageState none = ReadSoldItemsPageState("<p>没有订单</p>");
  EXPECT_EQ(none.Page, 0);
  EXPECT_FALSE(none.HasNext);
  EXPECT_FALSE(NextPageButtonClass("<button class=\"a\">上一页</button>").has_value());
}

// Every order is moved to the mall trade host, and the page also carries the trade-imfor-dd mark.
TEST_P(SoldItemsListTest, MallListIsKnownByItsTradeHostAndOrderMarks) {
  std::vector<TListOrder> orders = ThreeOrders();
  for (TListOrder& o : orders) o.TradeHost = testing::TestMarketplace::kMallTradeHost;
  const std::string mall = Page(orders) + "<div class=\"trade-imfor-dd\"></div>";
  EXPECT_TRUE(ReadSoldItemsPage(mall, Markup(), hosts).Mall);
  // The mark alone, on the marketplace's own hosts, is no mall list.
  EXPECT_FALSE(IsMallList(Page(ThreeOrders()) + "trade-imfor-dd", hosts));
}

TEST_P(SoldItemsListTest, AsABrowserWritesIt) {
  // Double-quoted style attributes, detail links with further keys.
  std::string page = SoldItemsPage(ThreeOrders(), GetParam().ie8, 1, false);
  // The search resumes after the inserted text, so a replacement that contains its own pattern is
  // not matched again.
  auto replaceAll = [&page](const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = page.find(from, at)) != std::string::npos; at += to.size()) page.replace(at, from.size(), to);
  };
  replaceAll("style='", "style=\"");
  replaceAll("'></i>", "\"></i>");
  // Only the first order's detail links get the extra key. Its id must still be cut off before
  // &amp;.
  replaceAll("bizOrderId=2041378659012345\"", "bizOrderId=2041378659012345&amp;from=list\"");
  const TSoldItemsPage lists = ReadSoldItemsPage(ZLHTMLStr(page, false), Markup(), hosts);
  EXPECT_EQ(lists.OrderIds, (std::vector<std::string>{"2041378659012345", "2041378659012399", "2041378659012456"}));
  EXPECT_EQ(lists.FlagNumbers, (std::vector<std::string>{"140", "", "60"}));
}

// The IE9 and IE8 names become the suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(BothMarkups, SoldItemsListTest,
                         ::testing::Values(TMarkupCase{"IE9", false}, TMarkupCase{"IE8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoldItemsListRefunds, MallRefundsCountAndOtherHostsDoNot) {
  const TMarketHosts hosts = TestHosts();
  // The first link reads 查看, with 退款中 after the anchor, and still counts. The second link is on a
  // host outside the loaded settings.
  const std::string page =
      "<a href=\"https://refund.tmall.market.test/tm_refund_dispather.htm?bizOrderId=111\">查看</a> 退款中"
      "<a href=\"https://refund.elsewhere.test/view_refund_detail.htm?bizOrderId=222\">退款中</a>"
      "<a href=\"https://refund.market.test/view_refund_detail.htm?bizOrderId=333\" target=\"_blank\">退款中</a>";
  EXPECT_EQ(RefundIds(page, hosts), (std::vector<std::string>{"111", "333"}));
}

// Pair 2 has an empty code, so both of its entries go. Two ids against one code leaves both lists
// empty.
TEST(SoldItemsListSnapshots, PairsWithoutCodeGoAndUnequalListsEmpty) {
  std::vector<std::string> ids{"1", "2", "3"}, codes{"A", "", "C"};
  PairSnapshots(ids, codes);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(codes, (std::vector<std::string>{"A", "C"}));
  std::vector<std::string> moreIds{"1", "2"}, fewerCodes{"A"};
  PairSnapshots(moreIds, fewerCodes);
  EXPECT_TRUE(moreIds.empty());
  EXPECT_TRUE(fewerCodes.empty());
}

}  // namespace
}  // namespace quillo
