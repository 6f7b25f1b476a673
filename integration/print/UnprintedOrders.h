#pragma once
// The orders a batch print leaves out, as the seller's message names them.
#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace quillo {

// The current row's order as a message names it: the receiver and, when
// there is one, the marketplace order number: "张三（订单号 T1001）".
std::string OrderForMessage(TDataSet& row);

// The named orders one a line, after a first line saying why they were left out.
std::string UnprintedOrdersMessage(const std::string& why, const std::vector<std::string>& orders);

}  // namespace quillo
