#pragma once
// Sold-items list pages of paid orders for the download window's tests,
// written as a current browser serializes them (lower-case tags, double
// quotes), indented over many lines: order blocks with their ids, deal
// times, buyer nicks, states, freights, amounts paid, flags, ship buttons,
// cash-on-delivery rows and refund links, the seller's navigation and the
// pager. Consign pages and memo replies to go with them.
#include <string>
#include <vector>

namespace quillo::testing {

struct TDownloadOrder {
  std::string Id;
  std::string DealTime = "2026-12-10 09:30:00";
  std::string Nick;  // empty: "tb" + the last four digits of the id (each order its own buyer)
  std::string State = "买家已付款";
  std::string Freight = "10.00";
  std::string Amount = "190.00";
  std::string FlagOffset;  // "140"; empty: no flag
  bool Ship = true;        // has a ship button
  bool Cod = false;        // cash on delivery
  std::string RefundId;    // a refund link of the order (an item's id)
  bool MallOrder = false;  // the detail link of the mall ("orderDetail.htm")
};

inline std::string ListOrderBlock(const TDownloadOrder& o) {
  const std::string detail = o.MallOrder ? "https://trade.market.test/trade/orderDetail.htm?bizOrderId=" + o.Id
                                         : "https://trade.market.test/trade/detail/trade_item_detail.htm?bizOrderId=" +
                                               o.Id + "&amp;from=list";
  const std::string nick = o.Nick.empty() ? "tb" + o.Id.substr(o.Id.size() > 4 ? o.Id.size() - 4 : 0) : o.Nick;
  std::string b = "    <div class=\"order-item trade-order-main\" data-id=\"" + o.Id + "\">\n";
  b += "      <table class=\"order-table\">\n        <tbody>\n";
  b += "          <tr class=\"order-head\">\n";
  b += "            <td><label><span>订单号:</span><span>" + o.Id + "</span></label>\n";
  b += "              <label><span>成交时间:</span><span>" + o.DealTime + "</span></label></td>\n";
  b += "            <td><a class=\"buyer-nick\" data-nick=\"" + nick + "\" href=\"#\">" + nick + "</a></td>\n";
  b += "            <td><p class=\"text-mod state\"><span>" + o.State + "</span></p>\n";
  b += "              <a href=\"" + detail + "\">详情</a>";
  if (o.Cod) b += "<em class=\"cod\">货到付款</em>";
  b += "</td>\n";
  b += "            <td>";
  if (!o.FlagOffset.empty())
    b += "<i style='background:url(//img.market.test/flags.png) no-repeat -" + o.FlagOffset + "px 0'></i>";
  b += "</td>\n          </tr>\n";
  b += "          <tr class=\"order-body\">\n";
  b += "            <td><strong class=\"price\">￥<span>" + o.Amount + "</span></strong>\n";
  b += "              <p>(含快递:" + o.Freight + ")</p></td>\n";
  if (!o.RefundId.empty())
    b += "            <td><a href=\"https://refund.market.test/view_refund_detail.htm?bizOrderId=" + o.RefundId +
         "\">退款中</a></td>\n";
  b += "            <td>";
  if (o.Ship) b += "<button class=\"btn-ship\" type=\"button\">发货</button>";
  b += "</td>\n          </tr>\n";
  b += "        </tbody>\n      </table>\n    </div>\n";
  return b;
}

// A whole list page (the body's inner HTML); nextHref empty: the next-page
// button is disabled.
inline std::string DownloadListPage(const std::string& nick, int pageNumber, const std::vector<TDownloadOrder>& orders,
                                    const std::string& nextHref) {
  std::string p = "<div id=\"site-nav\">\n  <div id=\"seller-nav\"><a class=\"j_UserNick sn-user\" "
                  "href=\"https://seller.market.test/\" target=\"_top\">" +
                  nick + "</a></div>\n</div>\n";
  p += "<div class=\"sold-list\">\n";
  for (const TDownloadOrder& o : orders) p += ListOrderBlock(o);
  p += "</div>\n<div class=\"pagination\">\n  <button class=\"pagination-prev\"";
  if (pageNumber <= 1) p += " disabled";
  p += ">上一页</button><button class=\"pagination-item-active\"><a>" + std::to_string(pageNumber) +
       "</a></button><button class=\"pagination-next\" id=\"nextPage\"";
  p += nextHref.empty() ? std::string(" disabled") : " onclick=\"location.href='" + nextHref + "'\"";
  p += ">下一页</button>\n</div>\n<p class=\"footer\">关于我们</p>\n";
  return p;
}

// A consign page of an order, as the logistics host serves it.
inline std::string ConsignPage(const std::string& id, const std::string& name) {
  return "<!DOCTYPE html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>发货 - 选择物流服务</title>\n"
         "  <script type=\"text/javascript\">\n    var consignConfig = {\n      \"tradeId\": \"" +
         id + "\",\n      \"address\": {\"name\": \"" + name +
         "\", \"mobilephone\": \"13800138000\", \"phone\": \"0571-88886666\", \"addr\": \"浙江省 杭州市 西湖区 "
         "文三路100号\", \"post\": \"310012\"}\n    };\n  </script>\n</head>\n<body>\n  <div class=\"consign-main\">\n"
         "    <h1>选择物流服务</h1>\n    <div class=\"trade-info\">\n      订单编号：<span class=\"trade-id\">" +
         id +
         "</span>\n      创建时间：<span class=\"create-time\">2026-12-10 09:30:00</span>\n    </div>\n"
         "    <table class=\"goods-table\">\n      <tbody>\n        <tr class=\"goods-row\">\n"
         "          <td class=\"goods-title\">纯棉短袖T恤 男款</td>\n          <td class=\"goods-sku\">颜色分类：白色</td>\n"
         "          <td class=\"goods-price\">90.00</td>\n          <td class=\"goods-num\">2</td>\n        </tr>\n"
         "      </tbody>\n    </table>\n    <ul class=\"logistics-tabs\">\n      <li data-type=\"none\">无需物流</li>\n"
         "    </ul>\n  </div>\n</body>\n</html>\n";
}

inline std::string MemoReply(const std::string& tip) {
  return "{\"success\":true,\"tip\":\"" + tip + "\"}";
}

}  // namespace quillo::testing
