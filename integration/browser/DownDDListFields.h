#pragma once
// The fields only the download of paid orders reads off a sold-items list
// page: per ship block the deal time, the order state, the freight and the
// amount paid, and the buyer nicks of the whole page. Pure functions of the
// tidied page (or its ship blocks) and the markup variant; the expressions
// stand in one table per variant.
#include <string>
#include <vector>

namespace quillo {

struct TDownDDFieldLists {
  std::vector<std::string> DealTimes;
  std::vector<std::string> Nicks;
  std::vector<std::string> States;
  std::vector<std::string> Freights;
  std::vector<std::string> Amounts;
};

// shipBlocks: the page's order blocks, a block without a ship button empty;
// each list but Nicks has one entry per ship block. upperCase: the older
// markup (tag names in upper case).
TDownDDFieldLists ReadDownDDFields(const std::string& page, const std::vector<std::string>& shipBlocks,
                                   bool upperCase);

}  // namespace quillo
