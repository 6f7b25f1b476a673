#pragma once
// The reader of the marketplace's sold-items list: what the batch collection
// and the download of paid orders take from one list page. Pure functions of
// the tidied page text and its markup variant; the expressions of each
// variant stand in one table (SoldItemsList.cpp), so a change of the
// marketplace's markup is one edit there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TMarketHosts;

// The two markups the marketplace serves: "IE8" upper-case tag names, "IE9"
// lower-case (the program's IEHtmlVer).
enum class TListMarkup { IE8, IE9 };
// "IE8" gives IE8; any other text the newer markup.
TListMarkup ListMarkupOf(std::string_view ieHtmlVer);

// The expressions of one markup variant. Every list is built with the
// single-line option; "&&&" joins the alternatives of the regular-expression
// functions.
struct TSoldItemsExpressions {
  std::string_view Block;          // one order block
  std::string_view ShipBlock;      // a block holding a ship button
  std::string_view DetailLink;     // the order's detail link in a block
  std::string_view IdInLink;       // the id in that link
  std::string_view FlagPicture;    // the seller's flag picture
  std::string_view FlagNoRepeat;   // its background position
  std::string_view FlagNumber;     // the number in that
  std::string_view FlagStrip;      // removed from the number
  std::string_view CashRow;        // the row of a cash-on-delivery order
  std::string_view CashIdTail;     // removed from its id
  std::string_view SnapCell;       // an item's snapshot cell
  std::string_view SnapId;         // the snapshot id in the cell
  std::string_view MerchantCode;   // the merchant code in the cell
  std::string_view CodeStrip;      // removed from the code
};
const TSoldItemsExpressions& SoldItemsExpressions(TListMarkup markup);

// Both markups alike.
inline constexpr std::string_view kActivePageItem = "pagination-item-active.*?</a>&&&pagination-item-active.*?</A>";
inline constexpr std::string_view kPageButtons =
    "上一页</button><button.*?下一页</button>&&&上一页</BUTTON><BUTTON.*?下一页</BUTTON>";
inline constexpr std::string_view kListButtons = "<button class=\".*?</button>&&&<BUTTON class=\".*?</BUTTON>";
inline constexpr std::string_view kButtonClass = "(?<=class=\").*?(?=\")";
inline constexpr std::string_view kRefundId = "(?<=bizOrderId=).*?(?=\")";

// Current page number (0 when the page shows none) and whether the
// next-page button is there and enabled.
struct TSoldItemsPageState {
  int Page = 0;
  bool HasNext = false;
};
TSoldItemsPageState ReadSoldItemsPageState(std::string_view page);

// Every order block, and beside each the block itself when it holds a ship
// button, else an empty text (the lists stay aligned).
std::vector<std::string> SoldItemsBlocks(std::string_view page, TListMarkup markup);
std::vector<std::string> ShipBlocks(const std::vector<std::string>& blocks, TListMarkup markup);

// Of one block (empty when it has none): the order id of its detail link,
// the number of its flag picture, its id when it is a cash-on-delivery order.
std::string BlockOrderId(std::string_view block, TListMarkup markup);
std::string BlockFlagNumber(std::string_view block, TListMarkup markup);
std::string BlockCashOnDeliveryId(std::string_view block, TListMarkup markup);

// The ids of every refund link of the page followed by "退款": the
// marketplace's "/view_refund_detail.htm" on its domain, the mall's
// "/tm_refund_dispather.htm" on the mall's domain.
std::vector<std::string> RefundIds(std::string_view page, const TMarketHosts& hosts);
// The expression that finds those links.
std::string RefundLinkPattern(const TMarketHosts& hosts);

// Whether the list is the mall's: it names the mall's trade host and shows
// the mall's order marks.
bool IsMallList(std::string_view page, const TMarketHosts& hosts);

// The snapshot ids and merchant codes of the page's items, parallel.
void ReadSnapshots(std::string_view page, TListMarkup markup, std::vector<std::string>& ids,
                   std::vector<std::string>& codes);
// When both lists are equally long the pairs without a code go; otherwise
// they do not belong together and both are emptied.
void PairSnapshots(std::vector<std::string>& ids, std::vector<std::string>& codes);

// The lists of one page that the batch collection walks: one entry per
// block with a ship button.
struct TSoldItemsPage {
  std::vector<std::string> OrderIds;
  std::vector<std::string> FlagNumbers;  // same positions as OrderIds
  std::vector<std::string> CashOnDeliveryIds;
  std::vector<std::string> RefundIds;
  std::vector<std::string> SnapshotIds;  // paired with MerchantCodes
  std::vector<std::string> MerchantCodes;
  bool Mall = false;
};
TSoldItemsPage ReadSoldItemsPage(std::string_view page, TListMarkup markup, const TMarketHosts& hosts);

// Takes the cash-on-delivery orders (leaveOutCash) and the refunding ones
// (leaveOutRefunds) out of the order ids, with their flag numbers.
void LeaveOutOrders(TSoldItemsPage& lists, bool leaveOutCash, bool leaveOutRefunds);

// The class name of the next-page button: the first list button holding
// "下一页"; nothing when there is none.
std::optional<std::string> NextPageButtonClass(std::string_view page);

}  // namespace quillo
