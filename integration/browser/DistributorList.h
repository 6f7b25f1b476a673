#pragma once
// The reader of the distributor platform's supplier order list: its page
// numbers, the seller's nick, and per purchase order the display number, the
// order id and the memo icon. Pure functions of the tidied page; the
// platform's two markups are the alternatives ("&&&") of each expression, so
// one table serves both.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct TDistributorExpressions {
  std::string_view PageInput;      // the page-number input
  std::string_view PageValue;      // its value
  std::string_view PageValueStrip; // removed from the value
  std::string_view NextLink;       // the next-page link
  std::string_view NextNumber;     // the page it goes to
  std::string_view NickAnchor;     // the seller's nick
  std::string_view NickText;
  std::string_view OrderFlag;      // the head of a purchase order
  std::string_view DisplayNumber;  // its display number
  std::string_view DisplayStrip;
  std::string_view DetailLink;     // its detail link
  std::string_view OrderId;        // the id in that link
  std::string_view MemoIcon;       // the seller's memo icon
  std::string_view MemoNumber;     // its number
};
const TDistributorExpressions& DistributorExpressions();

// The page shown (the page-number input's value) and the page the next-page
// link leads to; 0 for either when the page has none or it is no number.
struct TDistributorPages {
  int Current = 0;
  int Next = 0;
};
TDistributorPages ReadDistributorPages(std::string_view page);
std::string DistributorNick(std::string_view page);

struct TDistributorPage {
  std::vector<std::string> DisplayNumbers;
  std::vector<std::string> OrderIds;
  std::vector<std::string> MemoIcons;
};
TDistributorPage ReadDistributorPage(std::string_view page);

}  // namespace quillo
