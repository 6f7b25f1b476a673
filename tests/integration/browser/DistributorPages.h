#pragma once
// Hand-written supplier order lists of the distributor platform in its two
// markups: the page-number input, the next-page link, the seller's nick and
// per purchase order its flag head, detail link and memo icon.
#include <string>
#include <vector>

namespace quillo::testing {

struct TPurchaseOrder {
  std::string Id;
  std::string DisplayNumber;
  std::string MemoIcon;  // empty: no memo icon
};

// page 0: no page-number input; next 0: no next-page link.
inline std::string DistributorListPage(const std::vector<TPurchaseOrder>& orders, bool ie8, int page, int next,
                                       const std::string& nick = "供货商甲") {
  const std::string detailBase = "https://gongxiao.market.test/supplier/order/order_detail.htm?orderId=";
  std::string html;
  if (ie8) {
    html = "<DIV id=site-nav><A class=\"j_UserNick\" href=\"#\" target=_top>" + nick + "</A></DIV><TABLE>";
    for (const TPurchaseOrder& o : orders) {
      html += "<TR><TD><SPAN class=flag-" + o.MemoIcon + ">编号：" + o.DisplayNumber + "&nbsp;&nbsp;</SPAN>收货人：张三";
      if (!o.MemoIcon.empty()) html += "<IMG src=\"//img.market.test/icon/trade/op_memo_" + o.MemoIcon + ".png\">";
      html += "</TD><TD><A title=查看采购单详情 href=\"" + detailBase + o.Id + "\" target=_blank>查看详情</A></TD></TR>";
    }
    html += "</TABLE>";
    if (page > 0) html += "<INPUT id=pageNum value=" + std::to_string(page) + " type=text>";
    if (next > 0) html += "<A class=page-next onclick=\"gotoPages.call(this," + std::to_string(next) + ")\">下一页</A>";
  } else {
    html = "<div id=\"site-nav\"><a class=\"j_UserNick sn\" href=\"#\" target=\"_top\">" + nick + "</a></div><ul>";
    for (const TPurchaseOrder& o : orders) {
      html += "<li><span class=\"flag-" + o.MemoIcon + "\">编号：" + o.DisplayNumber + "&nbsp;</span>收货人：张三";
      if (!o.MemoIcon.empty()) html += "<img src=\"//img.market.test/icon/trade/op_memo_" + o.MemoIcon + ".png\">";
      html += "<a title=\"查看采购单详情\" href=\"" + detailBase + o.Id + "\" target=\"_blank\">查看详情</a></li>";
    }
    html += "</ul>";
    if (page > 0) html += "<form><input name=\"pageNum\" value=\"" + std::to_string(page) + "\" type=\"text\"><input type=\"submit\"></form>";
    if (next > 0)
      html += "<a class=\"page-next\" href=\"javascript:;\" onclick=\"gotoPages.call(this," + std::to_string(next) +
              ")\">下一页</a>";
  }
  return html + "<p>阿里</p>";
}

}  // namespace quillo::testing
