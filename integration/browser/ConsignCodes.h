#pragma once
// The marketplace's logistics-company codes of batch shipping: the courier
// name an order carries (its trimmed SKDD, compared exactly) to the code the
// consign page uses in its input and button ids, for online-ordered
// shipping (mode 0) and self-arranged shipping (mode 1). The table is data;
// a courier the mode's column lacks has no code there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Shipping modes of batch shipping, as the window's radio buttons number them.
enum TConsignMode : int { cmOnline = 0, cmOffline = 1, cmNoLogistics = 2 };

std::optional<std::string> ConsignCode(std::string_view courier, int mode);

// The marketplace order ids of an order's SOrderID: the text up to each
// ";" and the rest after the last, each trimmed; empty ones are skipped.
std::vector<std::string> ConsignOrderIds(std::string_view orderIds);

// The marketplace's logistics-status page of each order id, the id
// percent-encoded so a collected text cannot add query keys.
std::vector<std::string> LogisticsStatusUrls(std::string_view orderIds);

}  // namespace quillo
