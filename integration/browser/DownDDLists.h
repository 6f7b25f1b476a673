#pragma once
// The lists the download of paid orders reads off one sold-items list page,
// all indexed alike, and the steps that take orders out of them before the
// download: orders without an id, cash-on-delivery orders and refunding
// orders when the seller leaves them out. Pure functions of the tidied page.
#include <string>
#include <vector>

namespace quillo {

struct TDownDDLists {
  std::vector<std::string> Ids;
  std::vector<std::string> DealTimes;
  std::vector<std::string> Nicks;
  std::vector<std::string> States;
  std::vector<std::string> Freights;
  std::vector<std::string> Amounts;
  std::vector<std::string> Flags;  // flag offsets ("140")
  std::vector<std::string> CodIds;  // cash-on-delivery order ids
  std::vector<std::string> RefundIds;
};

// The lists of the tidied page; upperCase for the older markup.
TDownDDLists ReadDownDDLists(const std::string& page, bool upperCase);

// Takes index out of the seven per-order lists (ids, deal times, nicks,
// states, freights, amounts paid, flags), from each list that has it.
void DeleteOrderIndex(TDownDDLists& lists, std::size_t index);

// The steps before a page's download, with their log lines appended to log:
// orders without an id go; with leaveOutCod the cash-on-delivery orders,
// with leaveOutRefunds the orders a refund points at (a refund of one item
// names the item's id, found by counting its 11th and 12th digits down).
void FilterDownDDLists(TDownDDLists& lists, bool leaveOutCod, bool leaveOutRefunds, std::vector<std::string>& log);

// The retry line of order index: id@@state@@freight@@amount paid@@flag@@
// (freight and amount "0", flag empty when their list is shorter).
std::string RetryLine(const TDownDDLists& lists, std::size_t index, const std::string& state);

// One retry line split into its parts.
struct TRetryLine {
  std::string Id, State, Freight, Amount, Flag;
};
TRetryLine SplitRetryLine(const std::string& line);

}  // namespace quillo
