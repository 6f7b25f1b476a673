/*
 * Reads one page of the marketplace's sold-items list from its tidied text with regular
 * expressions, choosing one of two expression tables by markup variant. ReadSoldItemsPage splits
 * the page into order blocks, keeps those with a ship button, and takes each one's order id, flag
 * number and cash-on-delivery id. It then reads refund ids, paired snapshot ids and merchant
 * codes, and the mall mark from the whole page. LeaveOutOrders filters the order ids against the
 * cash and refund lists, while the page-state and next-button readers serve paging.
 */
#include "integration/browser/SoldItemsList.h"

#include <algorithm>

#include "core/datamodule/MarketHosts.h"
#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"

namespace quillo {
namespace {

// The newer markup: lower-case tags, quoted attributes.
constexpr TSoldItemsExpressions kIE9{
    .Block = "trade-order-main\".*?</tbody></table></div>",
    .ShipBlock = "trade-order-main\".*?>发货.*?</tbody></table></div>",
    .DetailLink = "trade_item_detail.htm\\?bizOrderId=.*?\"&&&orderDetail.htm\\?bizOrderId=.*?\"",
    .IdInLink = "(?<==).*(?=\")",
    // Browsers write the style attribute in either quote.
    .FlagPicture = "<i style=[\"']background:.*?</i>",
    .FlagNoRepeat = "no-repeat.*?px",
    .FlagNumber = "(?<=no-repeat).*(?=px)",
    .FlagStrip = " |-",
    .CashRow = "<tr.*?货到付款",
    .CashIdTail = "&amp;.*|&.*|\".*",
    .SnapCell = "tradeSnap.htm\\?tradeID=.*?</td>",
    .SnapId = "(?<=tradeID=).*?(?=\")",
    .MerchantCode = "(?<=商家编码：).*?(?=</div>)",
    .CodeStrip = "</span>|<span.*?>|</p>",
};

// The older markup: upper-case tags, a half-width colon after the code's label.
constexpr TSoldItemsExpressions kIE8{
    .Block = "trade-order-main\".*?</TBODY></TABLE></DIV>",
    .ShipBlock = "trade-order-main\".*?>发货.*?</TBODY></TABLE></DIV>",
    .DetailLink = kIE9.DetailLink,
    .IdInLink = kIE9.IdInLink,
    .FlagPicture = "<I style=[\"']?background:.*?</I>&&&<i style=[\"']?background:.*?</i>",
    .FlagNoRepeat = kIE9.FlagNoRepeat,
    .FlagNumber = kIE9.FlagNumber,
    .FlagStrip = kIE9.FlagStrip,
    .CashRow = "<TR.*?货到付款",
    .CashIdTail = kIE9.CashIdTail,
    .SnapCell = "trade_snap.htm\\?tradeID=.*?<TD class=price",
    .SnapId = kIE9.SnapId,
    .MerchantCode = "(?<=商家编码:).*?(?=</DIV>)",
    .CodeStrip = "",
};

// A snapshot id ends before the rest of its link's query.
constexpr std::string_view kQueryRest = "&.*";

// Every match of pattern in text, in order, under the single-line option so "." also crosses line
// breaks.
std::vector<std::string> AllMatches(std::string_view text, std::string_view pattern) {
  std::vector<std::string> matches;
  MatList(text, pattern, preSingleLine, -1, 0, {}, matches);
  return matches;
}

std::string First(std::string_view text, std::string_view pattern) { return MatStr(text, pattern, preSingleLine); }

// An empty pattern only trims; any other pattern removes every match and does not trim. With
// FlagStrip, " 0 -40" becomes "040".
std::string Without(std::string_view text, std::string_view pattern) {
  return pattern.empty() ? std::string(Trim(text)) : RepStr(text, "", pattern, preSingleLine);
}

// The id ends before further keys of the link, as the cash-on-delivery id
// does, so the two lists name an order alike.
std::string IdOfDetailLink(std::string_view text, const TSoldItemsExpressions& x) {
  // For "trade_item_detail.htm?bizOrderId=123&x=1\"" the link gives "123&x=1", since the
  // look-behind starts after its first "=", and the tail strip leaves "123".
  return Without(First(First(text, x.DetailLink), x.IdInLink), x.CashIdTail);
}

// The page number in the link text of the active pagination item.
int ActivePageNumber(std::string_view item) {
  // Digits followed, past any non-digit, non-tag text, by a closing link tag; more than nine
  // digits give 0, so std::stoi cannot overflow.
  const std::string digits = MatStr(item, "[0-9]+(?=[^0-9<>]*</[aA]>)", preSingleLine);
  return digits.empty() || digits.size() > 9 ? 0 : std::stoi(digits);
}

}  // namespace

// Only the exact text "IE8" picks the older markup; "ie8" or an empty text gives IE9.
TListMarkup ListMarkupOf(std::string_view ieHtmlVer) {
  return ieHtmlVer == "IE8" ? TListMarkup::IE8 : TListMarkup::IE9;
}

const TSoldItemsExpressions& SoldItemsExpressions(TListMarkup markup) {
  return markup == TListMarkup::IE8 ? kIE8 : kIE9;
}

TSoldItemsPageState ReadSoldItemsPageState(std::string_view page) {
  TSoldItemsPageState state;
  state.Page = ActivePageNumber(First(page, kActivePageItem));
  const std::string buttons = First(page, kPageButtons);
  // The match starts after the previous button's text, so only the buttons after it, the next-page
  // one included, can hold "disabled".
  state.HasNext = !buttons.empty() && buttons.find("disabled") == std::string::npos;
  return state;
}

std::vector<std::string> SoldItemsBlocks(std::string_view page, TListMarkup markup) {
  return AllMatches(page, SoldItemsExpressions(markup).Block);
}

std::vector<std::string> ShipBlocks(const std::vector<std::string>& blocks, TListMarkup markup) {
  std::vector<std::string> ship;
  ship.reserve(blocks.size());
  for (const std::string& block : blocks) ship.push_back(First(block, SoldItemsExpressions(markup).ShipBlock));
  return ship;
}

std::string BlockOrderId(std::string_view block, TListMarkup markup) {
  return IdOfDetailLink(block, SoldItemsExpressions(markup));
}

std::string BlockFlagNumber(std::string_view block, TListMarkup markup) {
  const TSoldItemsExpressions& x = SoldItemsExpressions(markup);
  // Each step searches the previous step's match; an empty result at any step gives an empty
  // number.
  const std::string number = First(First(First(block, x.FlagPicture), x.FlagNoRepeat), x.FlagNumber);
  return Without(number, x.FlagStrip);
}

std::string BlockCashOnDeliveryId(std::string_view block, TListMarkup markup) {
  const TSoldItemsExpressions& x = SoldItemsExpressions(markup);
  // The row runs from the leftmost "<tr" up to "货到付款"; without that text the block gives no id.
  const std::string row = First(block, x.CashRow);
  if (row.empty()) return {};
  return IdOfDetailLink(row, x);
}

std::string RefundLinkPattern(const TMarketHosts& hosts) {
  // The host and the page name inside one address (no quote between them),
  // then the nearest "退款".
  return "(?:" + hosts.HostPattern(TMarketRole::MarketDomain) + "[^\"]*?/view_refund_detail\\.htm|" +
         hosts.HostPattern(TMarketRole::MallDomain) + "[^\"]*?/tm_refund_dispather\\.htm)[^\"]*\".*?退款";
}

std::vector<std::string> RefundIds(std::string_view page, const TMarketHosts& hosts) {
  std::vector<std::string> ids;
  // A link without "bizOrderId=" still adds an entry, with an empty id.
  for (const std::string& link : AllMatches(page, RefundLinkPattern(hosts))) ids.push_back(First(link, kRefundId));
  return ids;
}

bool IsMallList(std::string_view page, const TMarketHosts& hosts) {
  return MatBool(page, hosts.HostPattern(TMarketRole::MallTrade), preSingleLine) &&
         page.find("trade-imfor-dd") != std::string_view::npos;
}

void ReadSnapshots(std::string_view page, TListMarkup markup, std::vector<std::string>& ids,
                   std::vector<std::string>& codes) {
  const TSoldItemsExpressions& x = SoldItemsExpressions(markup);
  // Both outputs are cleared and then get one entry per snapshot cell, empty where the cell lacks
  // that part, so here they are always equally long.
  ids.clear();
  codes.clear();
  for (const std::string& cell : AllMatches(page, x.SnapCell)) {
    // kQueryRest cuts the id at its first "&".
    ids.push_back(Without(First(cell, x.SnapId), kQueryRest));
    codes.push_back(Without(First(cell, x.MerchantCode), x.CodeStrip));
  }
}

// Compacts both in place and keeps their order: ids [a, b, c] with codes [x, "", z] become [a, c]
// and [x, z].
void PairSnapshots(std::vector<std::string>& ids, std::vector<std::string>& codes) {
  if (ids.size() != codes.size()) {
    ids.clear();
    codes.clear();
    return;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (codes[i].empty()) continue;
    if (kept != i) {
      ids[kept] = std::move(ids[i]);
      codes[kept] = std::move(codes[i]);
    }
    ++kept;
  }
  ids.resize(kept);
  codes.resize(kept);
}

TSoldItemsPage ReadSoldItemsPage(std::string_view page, TListMarkup markup, const TMarketHosts& hosts) {
  TSoldItemsPage lists;
  for (const std::string& block : ShipBlocks(SoldItemsBlocks(page, markup), markup)) {
    // Blocks without a ship button are skipped for both lists at once, so OrderIds and FlagNumbers
    // keep the same positions.
    if (block.empty()) continue;
    lists.OrderIds.push_back(BlockOrderId(block, markup));
    lists.FlagNumbers.push_back(BlockFlagNumber(block, markup));
    if (std::string cash = BlockCashOnDeliveryId(block, markup); !cash.empty())
      lists.CashOnDeliveryIds.push_back(std::move(cash));
  }
  // Refunds, snapshots and the mall mark come from the whole page, not from single blocks.
  lists.RefundIds = RefundIds(page, hosts);
  ReadSnapshots(page, markup, lists.SnapshotIds, lists.MerchantCodes);
  PairSnapshots(lists.SnapshotIds, lists.MerchantCodes);
  lists.Mall = IsMallList(page, hosts);
  return lists;
}

// Compacts OrderIds in place and moves each kept flag number along with its id; each id is
// searched linearly in the leave-out lists. With ids [1, 2, 3], cash ids [2] and leaveOutCash, the
// result is [1, 3].
void LeaveOutOrders(TSoldItemsPage& lists, bool leaveOutCash, bool leaveOutRefunds) {
  auto listed = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lists.OrderIds.size(); ++i) {
    const std::string& id = lists.OrderIds[i];
    if ((leaveOutCash && listed(lists.CashOnDeliveryIds, id)) || (leaveOutRefunds && listed(lists.RefundIds, id)))
      continue;
    lists.OrderIds[kept] = lists.OrderIds[i];
    // These bounds keep a FlagNumbers list shorter than OrderIds from being read or written past
    // its end.
    if (i < lists.FlagNumbers.size() && kept < lists.FlagNumbers.size()) lists.FlagNumbers[kept] = lists.FlagNumbers[i];
    ++kept;
  }
  lists.OrderIds.resize(kept);
  lists.FlagNumbers.resize(std::min(lists.FlagNumbers.size(), kept));
}

std::optional<std::string> NextPageButtonClass(std::string_view page) {
  for (const std::string& button : AllMatches(page, kListButtons)) {
    // The first button holding "下一页" decides; if it has no class, the result is an empty text, not
    // nothing.
    if (button.find("下一页") != std::string::npos) return First(button, kButtonClass);
  }
  return std::nullopt;
}

}  // namespace quillo
