#pragma once
// The marketplace's logistics-status pages of an order: one address per
// order number of SOrderID (numbers separated by ";", an empty last part
// ignored). Each number is percent-encoded, so a collected text cannot add
// query keys or change the page.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

inline constexpr const char* kTradeHost = "https://trade.taobao.com";

std::vector<std::string> LogisticsPageUrls(std::string_view orderIds);

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX.
std::string PercentEncoded(std::string_view text);

}  // namespace quillo
