/*
 * Pulls page numbers, the seller's nick and per-order lists out of the supplier order list by
 * chaining regular expressions. A first match narrows the page to one element, and a second
 * extracts the value from that element. All patterns use single-line mode, so .*? can span line
 * breaks. The three per-order lists are filled independently, one entry per match, so their
 * positions line up only when every order has each element.
 */
#include "integration/browser/DistributorList.h"

#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"

namespace quillo {
namespace {

constexpr TDistributorExpressions kExpressions{
    .PageInput = "id=pageNum.*?>&&&name=\"pageNum\" .*?><input",
    .PageValue = "(?<=value=\").*(?=\")&&&(?<=value=).*(?=>)",
    .PageValueStrip = "type.*|\"",
    .NextLink = "<A class=page-next.*?下一页&&&<a class=\"page-next\".*?下一页",
    .NextNumber = "(?<=this,).*(?=\\))",
    .NickAnchor = "class=\"j_UserNick.*?</A>&&&class=\"j_UserNick.*?</a>",
    .NickText = "(?<=>).*(?=</A>)&&&(?<=>).*(?=</a>)",
    .OrderFlag = "<SPAN class=flag-.*?收货人：&&&<span class=\"flag-.*?收货人：",
    .DisplayNumber = "(?<=编号：).*(?=收货人)",
    .DisplayStrip = "&nbsp;.*|&nbsp;",
    .DetailLink = "<A title=查看采购单详情.*?查看详情</A>&&&<a title=\"查看采购单详情.*?查看详情</a>",
    .OrderId = "(?<=orderId=).*(?=\" target=_blank)&&&(?<=orderId=).*(?=\" target=\"_blank\")",
    .MemoIcon = "icon/trade/op_memo.*?.png",
    .MemoNumber = "(?<=op_memo_).*(?=.png)",
};

std::string First(std::string_view text, std::string_view pattern) { return MatStr(text, pattern, preSingleLine); }

std::vector<std::string> AllMatches(std::string_view text, std::string_view pattern) {
  std::vector<std::string> matches;
  MatList(text, pattern, preSingleLine, -1, 0, {}, matches);
  return matches;
}

// A page number: digits only, else 0.
int PageNumber(const std::string& text) {
  // More than nine digits are refused so stoi cannot overflow. For example, "12" gives 12, while
  // "1a" or "" gives 0.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(text);
}

}  // namespace

const TDistributorExpressions& DistributorExpressions() { return kExpressions; }

TDistributorPages ReadDistributorPages(std::string_view page) {
  const TDistributorExpressions& x = kExpressions;
  TDistributorPages pages;
  // Takes the input's value attribute, quoted or not. The strip pattern then drops a trailing type
  // attribute and any quotes before trimming.
  const std::string value = First(First(page, x.PageInput), x.PageValue);
  pages.Current = PageNumber(Trim(RepStr(value, "", x.PageValueStrip, preSingleLine)));
  // Takes the next-page link's argument after "this,"; a non-numeric one reads as 0.
  pages.Next = PageNumber(Trim(First(First(page, x.NextLink), x.NextNumber)));
  return pages;
}

std::string DistributorNick(std::string_view page) {
  return Trim(First(First(page, kExpressions.NickAnchor), kExpressions.NickText));
}

TDistributorPage ReadDistributorPage(std::string_view page) {
  const TDistributorExpressions& x = kExpressions;
  TDistributorPage lists;
  for (const std::string& flag : AllMatches(page, x.OrderFlag))
    lists.DisplayNumbers.push_back(RepStr(First(flag, x.DisplayNumber), "", x.DisplayStrip, preSingleLine));
  for (const std::string& link : AllMatches(page, x.DetailLink)) lists.OrderIds.push_back(First(link, x.OrderId));
  // Takes the number in the memo icon's file name.
  for (const std::string& icon : AllMatches(page, x.MemoIcon)) lists.MemoIcons.push_back(First(icon, x.MemoNumber));
  return lists;
}

}  // namespace quillo
