/*
 * Builds hand-written HTML for sold-items list pages from a table of TListOrder values, with each
 * order rendered as one block by Ie9Block or Ie8Block. SoldItemsPage puts the seller navigation
 * before the blocks and the pagination buttons after them. ThreeOrders supplies the fixed
 * four-order table that the reader tests check against. Nothing is shared between calls, so each
 * page depends only on its arguments.
 */
#pragma once
// Hand-written sold-items list pages in the marketplace's two markups, built
// from a table of orders: the lower-case markup with quoted attributes and
// full-width labels, the upper-case one with bare attributes, half-width
// labels and other snapshot links. Hosts are the test marketplace's.
#include <string>
#include <vector>

namespace quillo::testing {

// Its defaults describe a shippable order on trade.market.test; each optional field left empty
// drops its matching element from the block.
struct TListOrder {
  std::string Id;
  bool Ship = true;             // shows a ship button
  bool CashOnDelivery = false;  // "货到付款" row
  std::string FlagNumber;       // background offset, empty: no flag picture
  std::string SnapshotId;       // empty: no snapshot cell
  std::string MerchantCode;     // in the snapshot cell
  std::string RefundId;         // empty: no refund link
  std::string DealTime = "2026-12-01 10:20:30";
  std::string Nick = "买家";
  std::string State = "买家已付款";
  std::string Freight = "10.00";
  std::string Amount = "88.00";
  // This host goes into the detail, snapshot and cash-on-delivery links. Setting it to the mall
  // trade host is how a test builds a mall list.
  std::string TradeHost = "trade.market.test";
};

// Refund links always use this host, whatever the order's TradeHost.
inline constexpr const char* kRefundHost = "refund.market.test";

// The first row holds the deal time, the order number after a full-width colon, the detail link
// and an optional flag icon. For FlagNumber "140" the icon's style reads "no-repeat -140px 0;" and
// is single-quoted. The rows after it are the snapshot row, the cash-on-delivery row, and a final
// row with nick, state, price, an optional refund link and an optional ship button.
inline std::string Ie9Block(const TListOrder& o) {
  const std::string detail = "https://" + o.TradeHost + "/trade/detail/trade_item_detail.htm?bizOrderId=" + o.Id;
  std::string b = "<div class=\"trade-order-main\" data-id=\"" + o.Id + "\"><table class=\"bought\"><tbody>";
  b += "<tr class=\"head\"><td><label>成交时间:<span>" + o.DealTime + "</span></label></td><td>订单号：" + o.Id +
       "</td><td><a href=\"" + detail + "\" target=\"_blank\">详情</a></td>";
  if (!o.FlagNumber.empty())
    b += "<td><i style='background:url(//img.market.test/flags.png) no-repeat -" + o.FlagNumber + "px 0;'></i></td>";
  b += "</tr>";
  if (!o.SnapshotId.empty()) {
    // The snapshot link uses tradeSnap.htm and joins its keys with an escaped &amp;.
    b += "<tr><td><a href=\"https://" + o.TradeHost + "/trade/detail/tradeSnap.htm?tradeID=" + o.SnapshotId +
         "&amp;bizOrderId=" + o.Id + "\" target=\"_blank\">纯棉短袖T恤</a>";
    if (!o.MerchantCode.empty()) b += "<div><p>商家编码：<span>" + o.MerchantCode + "</span></p></div>";
    b += "</td></tr>";
  }
  // This row links to the same detail page with an extra cod=1 key.
  if (o.CashOnDelivery)
    b += "<tr class=\"cod\"><td><a href=\"https://" + o.TradeHost + "/trade/detail/trade_item_detail.htm?bizOrderId=" +
         o.Id + "&amp;cod=1\">货到付款</a></td></tr>";
  b += "<tr><td><a class=\"nick\" data-nick=\"" + o.Nick + "\">" + o.Nick + "</a></td><td><p class=\"text-mod\"><span>" +
       o.State + "</span></p><a href=\"" + detail + "\">详情</a></td>";
  b += "<td><strong class=\"price\">￥<span>" + o.Amount + "</span></strong><p>(含快递:" + o.Freight + ")</p></td>";
  if (!o.RefundId.empty())
    b += "<td><a href=\"https://" + std::string(kRefundHost) + "/view_refund_detail.htm?bizOrderId=" + o.RefundId +
         "\" target=\"_blank\">退款中</a></td>";
  if (o.Ship) b += "<td><button class=\"btn-ship\" type=\"button\">发货</button></td>";
  b += "</tr></tbody></table></div>";
  return b;
}

// The whole head is one TD here, and attributes are mostly unquoted. The flag style has two spaces
// before 0 and no semicolon. The snapshot link uses trade_snap.htm with a bare &. The price cell
// beside the snapshot always shows 88.00, whatever Amount holds.
inline std::string Ie8Block(const TListOrder& o) {
  const std::string detail = "https://" + o.TradeHost + "/trade/detail/trade_item_detail.htm?bizOrderId=" + o.Id;
  std::string b = "<DIV class=\"order trade-order-main\"><TABLE><TBODY><TR><TD><LABEL>成交时间:<SPAN>" + o.DealTime +
                  "</SPAN></LABEL> 订单号:" + o.Id + " <A href=\"" + detail + "\" target=_blank>详情</A>";
  if (!o.FlagNumber.empty())
    b += " <i style='background:url(flags.png) no-repeat -" + o.FlagNumber + "px  0'></i>";
  b += "</TD></TR>";
  if (!o.SnapshotId.empty()) {
    b += "<TR><TD class=item><A href=\"https://" + o.TradeHost + "/trade/detail/trade_snap.htm?tradeID=" +
         o.SnapshotId + "&bizOrderId=" + o.Id + "\" target=_blank>纯棉短袖T恤</A>";
    if (!o.MerchantCode.empty()) b += "<DIV>商家编码:" + o.MerchantCode + "</DIV>";
    b += "</TD><TD class=price>88.00</TD></TR>";
  }
  if (o.CashOnDelivery)
    b += "<TR><TD><A href=\"https://" + o.TradeHost + "/trade/detail/trade_item_detail.htm?bizOrderId=" + o.Id +
         "\">货到付款</A></TD></TR>";
  b += "<TR><TD><A class=nick data-nick=\"" + o.Nick + "\">" + o.Nick + "</A></TD><TD><P class=text-mod><SPAN>" + o.State +
       "</SPAN></P><A href=\"" + detail + "\">详情</A></TD><TD><STRONG class=price>￥" + o.Amount +
       "</STRONG>(含快递:" + o.Freight + ")</TD>";
  if (!o.RefundId.empty())
    b += "<TD><A href=\"https://" + std::string(kRefundHost) + "/view_refund_detail.htm?bizOrderId=" + o.RefundId +
         "\" target=_blank>退款中</A></TD>";
  // Unlike the lower-case markup, this ship button has no type attribute.
  if (o.Ship) b += "<TD><BUTTON class=\"btn-ship\">发货</BUTTON></TD>";
  b += "</TR></TBODY></TABLE></DIV>";
  return b;
}

// A whole list page: the seller's navigation, the blocks, and the
// pagination (page number `page`, next button enabled when hasNext).
inline std::string SoldItemsPage(const std::vector<TListOrder>& orders, bool ie8, int page, bool hasNext,
                                 const std::string& nick = "小店主") {
  std::string html;
  if (ie8) {
    html = "<DIV id=site-nav><A class=\"j_UserNick\" href=\"http://seller.market.test/\" target=_top>" + nick +
           "</A></DIV><H1>已卖出的宝贝</H1>";
    for (const TListOrder& o : orders) html += Ie8Block(o);
    // The previous button is disabled only on page 1. The active page number sits inside an
    // anchor, and next is disabled unless hasNext is set. With page 12 and hasNext true, both
    // buttons are enabled and the anchor holds "12".
    html += "<DIV class=pagination><BUTTON class=\"pagination-prev\"" + std::string(page > 1 ? "" : " disabled") +
            ">上一页</BUTTON><BUTTON class=\"pagination-item-active\"><A>" + std::to_string(page) +
            "</A></BUTTON><BUTTON class=\"pagination-next\"" + (hasNext ? "" : " disabled") + ">下一页</BUTTON></DIV>";
  } else {
    html = "<div id=\"site-nav\"><div id=\"seller-nav\"><a class=\"j_UserNick sn-user\" "
           "href=\"http://seller.market.test/\" target=\"_top\">" +
           nick + "</a></div></div><h1>已卖出的宝贝</h1><div class=\"sold-list\">";
    for (const TListOrder& o : orders) html += Ie9Block(o);
    html += "</div><div class=\"pagination\"><button class=\"pagination-prev\"" +
            std::string(page > 1 ? "" : " disabled") + ">上一页</button><button class=\"pagination-item-active\"><a>" +
            std::to_string(page) + "</a></button><button class=\"pagination-next\"" + (hasNext ? "" : " disabled") +
            ">下一页</button></div>";
  }
  // A closing paragraph follows the pagination, so the pagination is never at the end of the
  // string.
  return html + "<p>关于</p>";
}

// The three shippable orders of the reader tests (one cash on delivery,
// one refunding, flags 140 and none) and one without a ship button.
inline std::vector<TListOrder> ThreeOrders() {
  // Omitted fields keep their defaults. Order 3 has Ship false and no SnapshotId, so it has no
  // snapshot row. Order 1 has no FlagNumber and no MerchantCode, so it gets no flag icon and its
  // snapshot cell has no code. Order 2's RefundId equals its own Id.
  std::vector<TListOrder> orders(4);
  orders[0] = {.Id = "2041378659012345", .FlagNumber = "140", .SnapshotId = "9001101", .MerchantCode = "TS-001",
               .Nick = "买家甲", .Freight = "10.00", .Amount = "88.00"};
  orders[1] = {.Id = "2041378659012399", .CashOnDelivery = true, .SnapshotId = "9001102", .Nick = "买家乙",
               .State = "等待发货", .Freight = "0.00", .Amount = "45.50"};
  orders[2] = {.Id = "2041378659012456", .FlagNumber = "60", .SnapshotId = "9001103", .MerchantCode = "MUG-9",
               .RefundId = "2041378659012456", .Nick = "买家丙", .Freight = "12.00", .Amount = "19.90"};
  orders[3] = {.Id = "2041378659019999", .Ship = false, .FlagNumber = "100", .Nick = "买家丁"};
  return orders;
}

}  // namespace quillo::testing
